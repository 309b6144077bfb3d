/*
 * Keeps parsed rows column by column in PackedColumn, which stores 4096 values per block as a base
 * plus a fixed byte width. Axis times and line offsets are packed the same way, beside a sorted
 * list of break rows. append pushes each cell and tracks each column's minimum and maximum over
 * the open 32-row leaf, writing that leaf's node at its end or at the chunk's end. summarize then
 * rebuilds the upper summary levels, four nodes per parent, from the first changed leaf up. extent
 * reads short spans row by row and longer ones from one summary level. Texts are read back through
 * LogText at the stored line offsets.
 */
#include "engine/watchlog/LogTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarnel {

namespace {

// The block's rows fit in the fewest bytes that hold their range above the smallest.
unsigned widthFor(std::uint64_t range) {
    // Example: range 0 gives width 0 (no bytes stored), 255 gives 1 byte, 256 gives 2, a full
    // 64-bit range gives 8.
    return static_cast<unsigned>((std::bit_width(range) + 7) / 8);
}

// The cast rounds to nearest, which may go above v; stepping down one float keeps the result at or
// below v. Example: 0.1f lies above 0.1, so the float just below it is taken.
float floatBelow(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) {
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    }
    return f;
}

float floatAbove(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) {
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    }
    return f;
}

}  // namespace

// Called only from push, when open_ holds exactly kBlockRows values, so minmax_element never sees
// an empty range.
void PackedColumn::seal() {
    const auto [lo, hi] = std::minmax_element(open_.begin(), open_.end());
    Block block;
    block.base = *lo;
    // The difference is taken in unsigned, where it wraps to the true distance. Example: lo -5, hi
    // 300 gives range 305, width 2.
    block.width = widthFor(static_cast<std::uint64_t>(*hi) - static_cast<std::uint64_t>(*lo));
    if (block.width > 0) {
        block.data = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockRows * block.width);
        std::uint8_t* p = block.data.get();
        for (std::int64_t v : open_) {
            const std::uint64_t above =
                static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(block.base);
            std::memcpy(p, &above, block.width);  // little-endian: the low bytes
            p += block.width;
        }
    }
    blocks_.push_back(std::move(block));
    // clear keeps open_'s capacity for the next block.
    open_.clear();
}

std::int64_t PackedColumn::at(std::int64_t i) const {
    const auto index = static_cast<std::size_t>(i);
    // Example: i 5000 gives block 1, position 904; a block equal to blocks_.size() is the open
    // block.
    const std::size_t b = index >> kBlockShift;
    const std::size_t j = index & (kBlockRows - 1);
    if (b == blocks_.size()) {
        return open_[j];
    }
    const Block& block = blocks_[b];
    std::uint64_t above = 0;
    const std::uint8_t* p = block.data.get() + j * block.width;
    // above starts at zero, so copying fewer than 8 bytes leaves the high bytes zero; width 0
    // means every value equals base.
    switch (block.width) {
        case 0:
            break;
        case 1:
            above = *p;
            break;
        case 2:
            std::memcpy(&above, p, 2);
            break;
        case 3:
            std::memcpy(&above, p, 3);
            break;
        case 4:
            std::memcpy(&above, p, 4);
            break;
        default:
            std::memcpy(&above, p, block.width);
            break;
    }
    // Adding in unsigned wraps back to the original signed value.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(block.base) + above);
}

std::size_t PackedColumn::memoryBytes() const {
    std::size_t bytes =
        blocks_.capacity() * sizeof(Block) + open_.capacity() * sizeof(std::int64_t);
    for (const Block& b : blocks_) {
        bytes += kBlockRows * b.width;
    }
    return bytes;
}

void MinMax::add(double v) {
    // The first value sets both bounds.
    if (empty) {
        min = max = v;
        empty = false;
        return;
    }
    min = std::min(min, v);
    max = std::max(max, v);
}

void MinMax::add(const MinMax& other) {
    if (!other.empty) {
        add(other.min);
        add(other.max);
    }
}

LogTable::LogTable(LogHead head, std::shared_ptr<const LogText> text)
    : head_(std::move(head)), text_(std::move(text)) {
    // One packed column, summary, open minimum/maximum and scale per head column; scales_ turn
    // scaled integers into values.
    const std::size_t n = head_.columns.size();
    columns_.resize(n);
    summary_.resize(n);
    openMin_.assign(n, 0);
    openMax_.assign(n, 0);
    for (const LogColumn& c : head_.columns) {
        scales_.push_back(static_cast<double>(logDecimalScale(c.decimals)));
    }
}

double LogTable::value(std::int64_t row, std::size_t column) const {
    return static_cast<double>(scaled(row, column)) / scales_[column];
}

void LogTable::append(const LogChunk& chunk) {
    const std::size_t n = columns_.size();
    // A chunk whose column count differs from the head's is ignored entirely.
    if (chunk.rows() == 0 || chunk.columnCount != n) {
        return;
    }
    const std::int64_t first = rows_;
    constexpr std::int64_t kLeafMask = (std::int64_t{1} << kLeafShift) - 1;
    for (std::size_t r = 0; r < chunk.rows(); ++r) {
        const std::int64_t row = first + static_cast<std::int64_t>(r);
        const std::int64_t* cells = chunk.cells.data() + r * n;
        // A row whose number is a multiple of 32 starts a new leaf and resets its bounds; openMin_
        // and openMax_ persist across appends, so a leaf split between chunks keeps growing.
        const bool opens = (row & kLeafMask) == 0;
        for (std::size_t c = 0; c < n; ++c) {
            const std::int64_t v = cells[c];
            columns_[c].push(v);
            if (opens) {
                openMin_[c] = openMax_[c] = v;
            } else {
                openMin_[c] = std::min(openMin_[c], v);
                openMax_[c] = std::max(openMax_[c], v);
            }
        }
        // Example: a first chunk of 40 rows writes leaf 0 at row 31 and leaf 1 at row 39. A next
        // chunk's rows 40 to 63 extend leaf 1, which is then overwritten in place.
        if ((row & kLeafMask) == kLeafMask || r + 1 == chunk.rows()) {
            const auto leaf = static_cast<std::size_t>(row >> kLeafShift);
            for (std::size_t c = 0; c < n; ++c) {
                std::vector<std::vector<Node>>& levels = summary_[c];
                if (levels.empty()) {
                    levels.emplace_back();
                }
                // Bounds are rounded outward so each float node still contains the double values.
                const Node node{floatBelow(static_cast<double>(openMin_[c]) / scales_[c]),
                                floatAbove(static_cast<double>(openMax_[c]) / scales_[c])};
                if (leaf == levels[0].size()) {
                    levels[0].push_back(node);
                } else {
                    levels[0][leaf] = node;
                }
            }
        }
        axisMs_.push(chunk.axisMs[r]);
        offsets_.push(static_cast<std::int64_t>(chunk.offsets[r]));
        // Rows are appended in order, so breaks_ stays ascending for breakBefore's binary search;
        // a break before row 0 is not kept.
        if (chunk.breakBefore[r] != 0 && row > 0) {
            breaks_.push_back(row);
        }
    }
    rows_ += static_cast<std::int64_t>(chunk.rows());
    summarize(first);
}

// append calls this after at least one row, so each column's level 0 exists.
void LogTable::summarize(std::int64_t firstRow) {
    for (std::vector<std::vector<Node>>& levels : summary_) {
        // The first leaf touched; each level up shifts it by 2, so only parents of changed leaves
        // are recomputed.
        std::size_t dirty = static_cast<std::size_t>(firstRow >> kLeafShift);
        // Levels are added until one holds a single node. Example: 100 leaves give levels of 25,
        // 7, 2 and 1.
        for (std::size_t level = 1; levels[level - 1].size() > 1; ++level) {
            if (levels.size() == level) {
                levels.emplace_back();
            }
            const std::vector<Node>& below = levels[level - 1];
            std::vector<Node>& nodes = levels[level];
            dirty >>= kLevelShift;
            const std::size_t count = (below.size() + (1u << kLevelShift) - 1) >> kLevelShift;
            nodes.resize(count);
            for (std::size_t i = dirty; i < count; ++i) {
                const std::size_t from = i << kLevelShift;
                const std::size_t to = std::min(below.size(), from + (1u << kLevelShift));
                Node node = below[from];
                for (std::size_t k = from + 1; k < to; ++k) {
                    node.min = std::min(node.min, below[k].min);
                    node.max = std::max(node.max, below[k].max);
                }
                nodes[i] = node;
            }
        }
    }
}

bool LogTable::breakBefore(std::int64_t row) const {
    return std::binary_search(breaks_.begin(), breaks_.end(), row);
}

// Binary search for the first row with axisMs ≥ t, relying on the axis never decreasing. Example:
// axis 0, 1000, 1000, 2000 and t 1000 give 1, t 1500 gives 3, t 3000 gives 4.
std::int64_t LogTable::rowAtOrAfter(std::int64_t t) const {
    std::int64_t lo = 0;
    std::int64_t hi = rows_;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (axisMs_.at(mid) < t) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

std::int64_t LogTable::rowAtOrBefore(std::int64_t t) const {
    // The max special case keeps t + 1 from overflowing. Example: t 1000 on the axis above gives 3
    // - 1 = 2.
    return t == std::numeric_limits<std::int64_t>::max() ? rows_ - 1 : rowAtOrAfter(t + 1) - 1;
}

MinMax LogTable::extent(std::size_t column, std::int64_t first, std::int64_t end) const {
    MinMax result;
    first = std::max<std::int64_t>(first, 0);
    end = std::min(end, rows_);
    if (first >= end) {
        return result;
    }
    const std::int64_t span = end - first;
    // Spans of up to 64 rows are read row by row.
    constexpr std::int64_t kRawRows = std::int64_t{2} << kLeafShift;
    if (span <= kRawRows || summary_[column].empty()) {
        for (std::int64_t r = first; r < end; ++r) {
            result.add(value(r, column));
        }
        return result;
    }
    // The coarsest level whose blocks hold at most half the span: a few blocks cover it.
    const std::vector<std::vector<Node>>& levels = summary_[column];
    std::size_t level = 0;
    // Level L's blocks hold 2^(5 + 2L) rows: 32, 128, 512, and so on. Example: a span of 1000
    // stops at level 1, since 512 × 2 = 1024 > 1000, and reads 8 or 9 nodes of 128 rows.
    while (level + 1 < levels.size() && (std::int64_t{1} << levelShift(level + 1)) * 2 <= span) {
        ++level;
    }
    const int shift = levelShift(level);
    const std::vector<Node>& nodes = levels[level];
    // The last node is clamped to the level's size.
    const auto last = std::min(static_cast<std::size_t>((end - 1) >> shift), nodes.size() - 1);
    for (auto i = static_cast<std::size_t>(first >> shift); i <= last; ++i) {
        result.add(static_cast<double>(nodes[i].min));
        result.add(static_cast<double>(nodes[i].max));
    }
    return result;
}

std::optional<std::string> LogTable::lineText(std::int64_t row) const {
    if (!text_ || row < 0 || row >= rows_) {
        return std::nullopt;
    }
    return text_->lineAt(lineOffset(row));
}

std::optional<std::string> LogTable::cellText(std::int64_t row, std::size_t column) const {
    const auto line = lineText(row);
    if (!line) {
        return std::nullopt;
    }
    std::size_t start = 0;
    // Skips one tab per earlier column; a missing tab gives none. Example: in "7\tA\tB", column 1
    // starts at 2 and ends before the tab at 3, giving "A".
    for (std::size_t c = 0; c < column; ++c) {
        start = line->find('\t', start);
        if (start == std::string::npos) {
            return std::nullopt;
        }
        ++start;
    }
    const std::size_t end = line->find('\t', start);
    return line->substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::size_t LogTable::memoryBytes() const {
    // Capacities are counted, not sizes, since that is what stays allocated.
    std::size_t bytes =
        axisMs_.memoryBytes() + offsets_.memoryBytes() + breaks_.capacity() * sizeof(std::int64_t);
    for (const PackedColumn& c : columns_) {
        bytes += c.memoryBytes();
    }
    for (const auto& levels : summary_) {
        for (const auto& nodes : levels) {
            bytes += nodes.capacity() * sizeof(Node);
        }
    }
    return bytes;
}

}  // namespace tarnel
