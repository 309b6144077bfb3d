// Small scanners shared by the parsers of kernel text files. They never read past the text and
// report anything unexpected as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnel::linux_platform {

// Skips leading blanks (spaces and tabs) of text.
void skipBlanks(std::string_view& text);

// The unsigned decimal number at the start of text (after blanks), consumed; nullopt when there is
// none or it overflows.
std::optional<std::uint64_t> takeNumber(std::string_view& text);

// The first line of text, consumed with its line end; nullopt when text is empty.
std::optional<std::string_view> takeLine(std::string_view& text);

// The number after "key" on the first line that starts with key followed by ':' or a blank, as in
// "VmRSS:\t  1024 kB" or "pgmajfault 17"; nullopt when no such line holds a number.
std::optional<std::uint64_t> keyedNumber(std::string_view text, std::string_view key);

// The text after "key" and its ':' separator on the first line that starts with key, blanks
// trimmed, up to the line end; nullopt when there is no such line.
std::optional<std::string_view> keyedText(std::string_view text, std::string_view key);

}  // namespace tarnel::linux_platform
