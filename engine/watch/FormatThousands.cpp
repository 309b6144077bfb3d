#include "engine/watch/FormatThousands.h"

#include <charconv>

namespace tarnel {

std::size_t formatThousands(std::int64_t v, char* out) {
    char digits[24];
    // to_chars rather than printf: the log formats fourteen of these per line.
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const auto n = static_cast<int>(end - digits);
    std::size_t k = 0;
    for (int j = 0; j < n; ++j) {
        out[k++] = digits[j];
        if ((n - j - 1) % 3 == 0 && j != n - 1 && digits[j] != '-') {
            out[k++] = ',';
        }
    }
    out[k] = '\0';
    return k;
}

std::string formatThousands(std::int64_t v) {
    char text[32];
    return std::string(text, formatThousands(v, text));
}

}  // namespace tarnel
