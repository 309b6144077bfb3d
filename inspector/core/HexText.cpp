/*
 * Writes and reads the "0x" hexadecimal texts; readHexText gives back the value of any text
 * hexText writes.
 */
#include "inspector/core/HexText.h"

#include <bit>
#include <charconv>

namespace tarnel {

int hexDigits(std::uint64_t value) {
    // The bits in use, rounded up to whole digits: 0x123456789 uses 33 bits, and (33 + 3) / 4
    // gives 9 digits; 0 uses none and is raised to 8.
    const int needed = (64 - std::countl_zero(value) + 3) / 4;
    return needed > kMinHexDigits ? needed : kMinHexDigits;
}

std::string hexText(std::uint64_t value) {
    // Eighteen chars hold "0x" and the 16 digits of the widest 64-bit value.
    char text[2 + 16] = {'0', 'x'};
    char* end = putHexDigits(value, hexDigits(value), text + 2);
    return std::string(text, end);
}

std::optional<std::uint64_t> readHexText(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    // More than 16 significant digits overflow, and "0x" alone leaves nothing to read; both give
    // none.
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tarnel
