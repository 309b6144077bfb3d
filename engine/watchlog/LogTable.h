// An opened watch log kept compactly: every cell as an integer of its column's decimals, packed
// per block of rows into as few bytes as the block's range needs, with a summary of minimum and
// maximum per block of rows so that any span of rows is summed up in a few steps. The texts stay
// in the file: a cell is read back from it exactly as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/watchlog/LogParser.h"

namespace tarnel {

// Integers appended one by one, packed per block of 4096 by the block's range.
class PackedColumn {
  public:
    void push(std::int64_t v) {
        open_.push_back(v);
        if (open_.size() == kBlockRows) {
            seal();
        }
    }
    std::int64_t at(std::int64_t i) const;
    std::int64_t size() const {
        return static_cast<std::int64_t>(blocks_.size() * kBlockRows + open_.size());
    }
    std::size_t memoryBytes() const;

  private:
    static constexpr std::size_t kBlockShift = 12;
    static constexpr std::size_t kBlockRows = std::size_t{1} << kBlockShift;

    struct Block {
        std::int64_t base = 0;
        std::unique_ptr<std::uint8_t[]> data;  // width bytes per row, above base
        unsigned width = 0;
    };
    void seal();

    std::vector<Block> blocks_;
    std::vector<std::int64_t> open_;
};

struct MinMax {
    double min = 0;
    double max = 0;
    bool empty = true;

    void add(double v);
    void add(const MinMax& other);
};

// The place of the cell text of a row: where its line starts in the file.
class LogText {
  public:
    virtual ~LogText() = default;
    // The line that starts at offset, without its line end; none when it cannot be read.
    virtual std::optional<std::string> lineAt(std::uint64_t offset) const = 0;
};

class LogTable {
  public:
    LogTable() = default;
    LogTable(LogHead head, std::shared_ptr<const LogText> text);

    const LogHead& head() const { return head_; }
    const std::vector<LogColumn>& columns() const { return head_.columns; }
    std::int64_t rows() const { return rows_; }

    // Adds rows read after those already kept.
    void append(const LogChunk& chunk);

    // The cell as an integer of 10^-decimals of its column ("Date/Time" in seconds).
    std::int64_t scaled(std::int64_t row, std::size_t column) const {
        return columns_[column].at(row);
    }
    double value(std::int64_t row, std::size_t column) const;
    std::int64_t rowNumber(std::int64_t row) const { return scaled(row, kLogRowNumberColumn); }
    // Seconds since 1970-01-01 00:00 UTC of the row's "Date/Time", read in the local time zone.
    std::int64_t seconds(std::int64_t row) const { return scaled(row, kLogDateTimeColumn); }
    // The row's place on the time axis in milliseconds; never decreasing (see LogChunk).
    std::int64_t axisMs(std::int64_t row) const { return axisMs_.at(row); }
    // The row follows a gap in time: no line is drawn across it.
    bool breakBefore(std::int64_t row) const;
    // The rows that follow a gap, ascending.
    const std::vector<std::int64_t>& breaks() const { return breaks_; }

    // The last row at or before the time on the axis; -1 when every row is later.
    std::int64_t rowAtOrBefore(std::int64_t axisMs) const;
    // The first row at or after the time on the axis; rows() when every row is earlier.
    std::int64_t rowAtOrAfter(std::int64_t axisMs) const;

    // The smallest and largest value of the column over the rows first .. end - 1, taken from
    // whole blocks of the summary when the span is long: then rows up to half the span's length
    // beyond either end may count too, so a peak is never missed and the cost stays a few
    // steps whatever the span.
    MinMax extent(std::size_t column, std::int64_t first, std::int64_t end) const;

    // The cell exactly as the file holds it; none when the file can no longer be read.
    std::optional<std::string> cellText(std::int64_t row, std::size_t column) const;
    // The whole line of the row, without its line end.
    std::optional<std::string> lineText(std::int64_t row) const;
    std::uint64_t lineOffset(std::int64_t row) const {
        return static_cast<std::uint64_t>(offsets_.at(row));
    }

    // Memory held for the rows, in bytes.
    std::size_t memoryBytes() const;

  private:
    // Minimum and maximum per block of rows, rounded outward to floats.
    struct Node {
        float min;
        float max;
    };
    static constexpr int kLeafShift = 5;   // 32 rows per block of the first level
    static constexpr int kLevelShift = 2;  // 4 blocks of a level per block of the next
    static int levelShift(std::size_t level) {
        return kLeafShift + kLevelShift * static_cast<int>(level);
    }
    void summarize(std::int64_t firstRow);

    LogHead head_;
    std::shared_ptr<const LogText> text_;
    std::int64_t rows_ = 0;
    std::vector<PackedColumn> columns_;
    std::vector<double> scales_;
    PackedColumn axisMs_;
    PackedColumn offsets_;
    std::vector<std::int64_t> breaks_;
    // By column, by level, the blocks.
    std::vector<std::vector<std::vector<Node>>> summary_;
    // The open block of the first level, by column.
    std::vector<std::int64_t> openMin_, openMax_;
};

}  // namespace tarnel
