// The order of the region map's rows by one column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarnel {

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

}  // namespace tarnel
