// A picture as the bytes of a PNG file (8-bit RGB, no interlace).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "res/Templates.h"

namespace tarnel::ui {

// `pixels` holds width x height colours, row by row. Empty when compression fails.
std::vector<std::uint8_t> encodePng(int width, int height, std::span<const res::Rgb> pixels);

}  // namespace tarnel::ui
