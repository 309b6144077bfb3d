// A colour as an RGB triple, free of the window toolkit: for icon designs and drawn controls.
#pragma once

#include <cstdint>

namespace tarnel {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace tarnel
