// A short text composed into a fixed buffer, so that the texts of a watch tick allocate nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tarnel {

struct ShortText {
    std::array<char, 40> chars{};
    std::size_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
    bool empty() const { return length == 0; }
};

// printf into a ShortText, cut to fit.
ShortText printShort(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarnel
