// How names and paths read from the system are shown and written. They are bytes, not text: a
// process may name itself with a TAB, a line end or bytes that are no UTF-8 at all.
#pragma once

#include <string>
#include <string_view>

namespace tarnel {

// The bytes as visible, unambiguous UTF-8, as `ls -b` shows file names: valid UTF-8 passes, a
// backslash doubles, TAB, LF and CR read "\t", "\n" and "\r", and every other control character
// (C0, DEL, C1) and every byte that starts no valid UTF-8 sequence reads as a backslash and three
// octal digits. The result holds no control character, so it can neither break a line nor add a
// field to a tab-separated line.
std::string shownText(std::string_view bytes);

}  // namespace tarnel
