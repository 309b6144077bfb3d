// A 32 x 32 RGB picture painted from an icon design, with no window system involved, and the design
// at another size for the desktop's icon theme.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "res/Icons.h"

namespace tarnel::ui {

struct IconImage {
    static constexpr int kSize = res::kIconSize;

    std::array<res::Rgb, kSize * kSize> pixels{};

    res::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSize + x)]; }
    // Parts of the rectangle outside the picture are left out.
    void fill(const res::PixelRect& rect, res::Rgb colour);
    void paint(std::span<const res::ColouredRect> design);
};

IconImage applicationIconImage();

// An icon design at another size, for the desktop's icon theme.
// Nearest-neighbour: each pixel takes the design pixel under its centre, so colours are never
// blended. At a whole multiple of the design's size every design pixel becomes a uniform block;
// at half of it every 2 x 2 block becomes one pixel.
std::vector<res::Rgb> scaleIcon(const IconImage& image, int size);

}  // namespace tarnel::ui
