#include "engine/watch/FormatThousands.h"

#include <charconv>
#include <cstring>

namespace tarnel {

// Whole groups of three copied at once: the log formats fourteen of these per line.
std::size_t formatThousands(std::int64_t v, char* out) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const char* p = digits;
    char* q = out;
    if (*p == '-') {
        *q++ = *p++;
    }
    const auto count = static_cast<std::size_t>(end - p);
    const std::size_t lead = count % 3 == 0 ? 3 : count % 3;
    std::memcpy(q, p, lead);
    q += lead;
    for (p += lead; p < end; p += 3) {
        *q++ = ',';
        std::memcpy(q, p, 3);
        q += 3;
    }
    *q = '\0';
    return static_cast<std::size_t>(q - out);
}

std::string formatThousands(std::int64_t v) {
    char text[32];
    return std::string(text, formatThousands(v, text));
}

}  // namespace tarnel
