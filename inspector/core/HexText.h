// Hexadecimal texts of addresses and sizes: "0x" and upper-case digits, at least eight and as many
// as the value needs, so a 64-bit address is never cut to its low half and a value below 4 GB
// reads exactly as "0x%08lX" writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnel {

inline constexpr int kMinHexDigits = 8;

// Digits the value needs, at least kMinHexDigits.
int hexDigits(std::uint64_t value);

// Writes the low `digits` hexadecimal digits of value, zero-padded, and returns the end. Inline,
// so that the dump's two-digit bytes compile to straight code.
inline char* putHexDigits(std::uint64_t value, int digits, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out + digits;
}

std::string hexText(std::uint64_t value);

// The full value of a text that hexText writes ("0x" may be left out, lower case is accepted);
// none for any other text, such as an empty cell.
std::optional<std::uint64_t> readHexText(std::string_view text);

}  // namespace tarnel
