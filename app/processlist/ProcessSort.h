// The process list's sort: how two rows' texts in one column compare, and the identifier read
// back from a row's "PID" text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnel {

// Negative when row a goes before row b, positive when after, 0 when their order is open.
// "Name" compares the lowered texts (UTF-8; letters as the C library's LC_CTYPE lowers them)
// byte by byte; every other column compares the leading numbers of the texts with their ","
// removed, 0 when a text starts with none.
int compareProcessCells(int column, bool ascending, std::string_view a, std::string_view b);

// The leading decimal integer of the text, 0 when there is none.
std::uint32_t pidFromText(std::string_view text);

}  // namespace tarnel
