/*
 * Gathers the region map's row logic: cell texts from a MapRegion, the sort keys and comparison of
 * one column, the selection a row implies and the save file's text. Sorting either calls
 * CompareMapRows on two cell texts or makes each row's MapSortKey once with mapSortKey and then
 * compares keys. Selection and sorting both read back texts that mapCell wrote, so they depend on
 * hexText's form and on "Not Permit".
 */
#include "inspector/core/MapRows.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "inspector/core/HexText.h"
#include "platform/ShownText.h"

namespace tarnel {

namespace {

std::string_view stateText(RegionState state) {
    switch (state) {
        case RegionState::Commit:
            return "Commit";
        case RegionState::Reserve:
            return "Reserve";
        case RegionState::Free:
            return "Free";
    }
    return {};
}

std::string_view protectText(RegionProtect protect) {
    switch (protect) {
        case RegionProtect::None:
            break;
        case RegionProtect::ReadOnly:
            return "Read Only";
        case RegionProtect::ReadWrite:
            return "Read & Write";
        case RegionProtect::WriteCopy:
            return "Write Copy";
        case RegionProtect::Execute:
            return "Execute";
        case RegionProtect::ExecuteRead:
            return "Execute & Read";
        case RegionProtect::ExecuteReadWrite:
            return "Execute & Read & Write";
        case RegionProtect::ExecuteWriteCopy:
            return "Execute & Write Copy";
    }
    return {};
}

std::string typeText(const MapRegion& row, std::span<const Module> modules) {
    switch (row.type) {
        case RegionType::None:
            break;
        case RegionType::Private:
            return "Private";
        case RegionType::Mapped:
            return "Map";
        case RegionType::Image:
            if (row.module >= 0 && static_cast<std::size_t>(row.module) < modules.size()) {
                return shownText(modules[static_cast<std::size_t>(row.module)].name);
            }
            return "Image";
    }
    return {};
}

}  // namespace

std::string mapCell(const MapRegion& row, int column, std::span<const Module> modules) {
    switch (column) {
        case kMapNo:
            return std::to_string(row.number);
        case kMapAddress:
            return hexText(row.address);
        case kMapProtect:
            // The closing row needs "Not Permit" here, because selectMapRow relies on that text to
            // show nothing.
            return std::string(row.closing ? kNotPermitText : protectText(row.protect));
        default:
            break;
    }
    if (row.closing) {
        return {};
    }
    switch (column) {
        case kMapSize:
            return hexText(row.size);
        case kMapState:
            return std::string(stateText(row.state));
        case kMapType:
            return typeText(row, modules);
        case kMapHeap:
            // "ID" and the heap's number counting from 1; an empty cell when the region holds no
            // heap.
            return row.heap == 0 ? std::string() : "ID" + std::to_string(row.heap);
        default:
            return {};
    }
}

MapRow mapRow(const MapRegion& row, std::span<const Module> modules) {
    MapRow cells;
    for (int c = 0; c < kMapColumnCount; ++c) {
        cells[static_cast<std::size_t>(c)] = mapCell(row, c, modules);
    }
    return cells;
}

namespace {

template <typename T>
int order(const T& a, const T& b) {
    // Only operator< is used. On variants this compares the alternative's index first, so keys of
    // different columns never mix by value.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The run-time library's conversion: leading white space skipped, the longest valid prefix
// taken, 0 when there is none.
double numberOf(std::string_view text) {
    // Commas are dropped, so "1,234" reads as 1234. strtod then stops at the first character it
    // cannot use, so "abc" reads as 0.
    std::string digits;
    for (char c : text) {
        if (c != ',') {
            digits.push_back(c);
        }
    }
    return std::strtod(digits.c_str(), nullptr);
}

// A byte that is no character of the locale's encoding is kept as it is.
std::string lowerCopy(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    std::mbstate_t in{};
    std::size_t i = 0;
    while (i < text.size()) {
        wchar_t wide = 0;
        std::size_t used = std::mbrtowc(&wide, text.data() + i, text.size() - i, &in);
        // An invalid (-1) or incomplete (-2) sequence keeps its first byte, resets the shift state
        // and moves on one byte, so the rest still decodes.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            lower.push_back(text[i]);
            in = std::mbstate_t{};
            ++i;
            continue;
        }
        // mbrtowc returns 0 for a NUL it has read, which is one byte, so the loop still moves
        // forward.
        used = used == 0 ? 1 : used;  // an embedded NUL
        char bytes[MB_LEN_MAX];
        std::mbstate_t out{};
        const auto folded = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(wide)));
        const std::size_t made = std::wcrtomb(bytes, folded, &out);
        // When the folded character has no encoding in the locale, the original bytes are kept.
        if (made == static_cast<std::size_t>(-1)) {
            lower.append(text.data() + i, used);
        } else {
            lower.append(bytes, made);
        }
        i += used;
    }
    return lower;
}

}  // namespace

MapSortKey mapSortKey(std::string_view text, int column) {
    switch (column) {
        case kMapNo:
            return numberOf(text);
        case kMapAddress:
        case kMapSize:
            // An empty cell (the closing row's size) holds no value and stands first.
            return readHexText(text);
        default:
            return lowerCopy(text);
    }
}

// Texts compare as unsigned bytes, as std::string's own order does.
int compareMapSortKeys(const MapSortKey& a, const MapSortKey& b, bool ascending) {
    const int c = order(a, b);
    // c is only -1, 0 or 1, so negating it for a descending order cannot overflow.
    return ascending ? c : -c;
}

int CompareMapRows(std::string_view a, std::string_view b, int column, bool ascending) {
    // Example: ("1,000", "999", kMapNo, ascending) compares 1000 with 999 and returns 1.
    return compareMapSortKeys(mapSortKey(a, column), mapSortKey(b, column), ascending);
}

MapSelection selectMapRow(const MapRow& row) {
    const std::string& protect = row[kMapProtect];
    // An empty Protect cell or the closing row's "Not Permit" leaves every field at its default:
    // no dump and no heap listing.
    if (protect.empty() || protect == kNotPermitText) {
        return {};
    }
    const auto address = readHexText(row[kMapAddress]);
    const auto size = readHexText(row[kMapSize]);
    // The texts that mapCell writes always parse here; this check catches cells that did not come
    // from it.
    if (!address || !size) {
        return {};
    }
    // Any non-empty Heap cell, meaning a heap number other than 0, turns on the heap-entry
    // listing.
    return {true, !row[kMapHeap].empty(), *address, *size};
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendCell(std::string& text, std::string_view cell) {
    for (char c : cell) {
        text.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
}

}  // namespace

std::string mapFileText(std::string_view processName, std::size_t count,
                        const std::function<MapRow(std::size_t)>& row) {
    std::string text = "Process\t";
    appendCell(text, processName);
    text += kLineEnd;
    text += kLineEnd;
    for (std::size_t i = 0; i < count; ++i) {
        // Each row's cells are made, written and dropped before the next row is asked for.
        const MapRow cells = row(i);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            appendCell(text, cells[column]);
            text += column + 1 < cells.size() ? std::string_view("\t") : kLineEnd;
        }
    }
    return text;
}

}  // namespace tarnel
