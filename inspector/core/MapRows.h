// The region map's rows as they are shown, sorted, selected and saved: their cell texts, the order
// by one column, what selecting one shows and the map file's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "inspector/core/RegionTable.h"

namespace tarnel {

enum MapColumn : int {
    kMapNo,
    kMapAddress,
    kMapSize,
    kMapState,
    kMapProtect,
    kMapType,
    kMapHeap,
    kMapColumnCount
};

using MapRow = std::array<std::string, kMapColumnCount>;

inline constexpr std::string_view kNoAccessText = "No Access";
inline constexpr std::string_view kNotPermitText = "Not Permit";

// One cell's text; `modules` are the records the row was made with.
std::string mapCell(const MapRegion& row, int column, std::span<const Module> modules);

// All seven cells.
MapRow mapRow(const MapRegion& row, std::span<const Module> modules);

// The order of the region map's rows by one column.
// Negative when the row whose cell in `column` reads a stands before the row reading b, positive
// when after, 0 when the two are level. "No." compares as a decimal number after removing ",";
// Address and Size compare by value, an empty cell first; every other column compares lower-cased
// (the current locale's multibyte case mapping) byte by byte as unsigned bytes, a prefix first.
int CompareMapRows(std::string_view a, std::string_view b, int column, bool ascending);

// What CompareMapRows compares of one cell, made once per row: a sort of tens of thousands of
// rows would otherwise convert each text again at every comparison.
using MapSortKey = std::variant<double, std::optional<std::uint64_t>, std::string>;

MapSortKey mapSortKey(std::string_view text, int column);

// As CompareMapRows, for the keys of two cells of one column.
int compareMapSortKeys(const MapSortKey& a, const MapSortKey& b, bool ascending);

// What selecting a row of the region map shows.
struct MapSelection {
    // False for a free or reserved region and for the closing row: no dump is shown and the
    // heap-entry list keeps what it showed.
    bool showDump = false;
    // The region holds a heap: list the entries of the heap whose identifier is `address`.
    bool listHeapEntries = false;
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};

// Reads the row's Address, Size, Protect and Heap cells.
MapSelection selectMapRow(const MapRow& row);

// The map save file's text: "Process", a tab and the process name, an empty line, then one line
// per map row in the order given, its seven cells joined by tabs. Every line ends in "\r\n".
// A tab or line break inside the name or a cell (Linux file names may hold them) is written as
// a space, so that every row stays one line of exactly seven cells. row(i) gives the cells of the
// i-th of `count` rows: one row at a time, so that a long map is never held as text twice.
std::string mapFileText(std::string_view processName, std::size_t count,
                        const std::function<MapRow(std::size_t)>& row);

}  // namespace tarnel
