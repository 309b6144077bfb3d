// A 32 x 32 RGB picture painted from an icon design, with no window system involved.
#pragma once

#include <array>
#include <span>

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

}  // namespace tarnel::ui
