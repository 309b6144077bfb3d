// The order of the region map's rows by one column.
#pragma once

#include <string_view>

namespace tarnel {

// Negative when the row whose cell in `column` reads a stands before the row reading b, positive
// when after, 0 when the two are level. "No." compares as a decimal number after removing ",";
// Address and Size compare by value, an empty cell first; every other column compares lower-cased
// (the current locale's multibyte case mapping) byte by byte as unsigned bytes, a prefix first.
int CompareMapRows(std::string_view a, std::string_view b, int column, bool ascending);

}  // namespace tarnel
