// An icon design at another size, for the desktop's icon theme.
#pragma once

#include <vector>

#include "ui/IconImage.h"

namespace tarnel::ui {

// Nearest-neighbour: each pixel takes the design pixel under its centre, so colours are never
// blended. At a whole multiple of the design's size every design pixel becomes a uniform block;
// at half of it every 2 x 2 block becomes one pixel.
std::vector<res::Rgb> scaleIcon(const IconImage& image, int size);

}  // namespace tarnel::ui
