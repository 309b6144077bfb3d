/*
 * Formats into the fixed 40-byte buffer. vsnprintf cuts the text and terminates it. A cut text's
 * length becomes 39, and an empty or failed format keeps length 0.
 */
#include "engine/watch/ShortText.h"

#include <cstdarg>
#include <cstdio>

namespace tarnel {

ShortText printShort(const char* format, ...) {
    ShortText t;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(t.chars.data(), t.chars.size(), format, args);
    va_end(args);
    if (n > 0) {
        t.length = static_cast<std::size_t>(n) < t.chars.size() ? static_cast<std::size_t>(n)
                                                                : t.chars.size() - 1;
    }
    return t;
}

}  // namespace tarnel
