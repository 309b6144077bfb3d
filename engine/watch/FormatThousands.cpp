#include "engine/watch/FormatThousands.h"

#include <cstring>

namespace tarnel {

// Built from the right a group of three at a time: the log formats fourteen of these per line.
std::size_t formatThousands(std::int64_t v, char* out) {
    char text[32];
    char* p = text + sizeof text;
    const bool negative = v < 0;
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (u >= 1000) {
        const auto group = static_cast<unsigned>(u % 1000);
        u /= 1000;
        p -= 4;
        p[0] = ',';
        p[1] = static_cast<char>('0' + group / 100);
        p[2] = static_cast<char>('0' + group / 10 % 10);
        p[3] = static_cast<char>('0' + group % 10);
    }
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) {
        *--p = '-';
    }
    const auto length = static_cast<std::size_t>(text + sizeof text - p);
    std::memcpy(out, p, length);
    out[length] = '\0';
    return length;
}

std::string formatThousands(std::int64_t v) {
    char text[32];
    return std::string(text, formatThousands(v, text));
}

}  // namespace tarnel
