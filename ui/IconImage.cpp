#include "ui/IconImage.h"

#include <algorithm>

namespace tarnel::ui {

void IconImage::fill(const res::PixelRect& rect, res::Rgb colour) {
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, kSize - 1);
    for (int y = std::max(rect.top, 0); y <= std::min(rect.bottom, kSize - 1); ++y) {
        for (int x = left; x <= right; ++x) {
            pixels[static_cast<std::size_t>(y * kSize + x)] = colour;
        }
    }
}

void IconImage::paint(std::span<const res::ColouredRect> design) {
    for (const auto& part : design) {
        fill(part.rect, part.colour);
    }
}

IconImage applicationIconImage() {
    IconImage image;
    image.paint(res::kApplicationIcon);
    return image;
}

}  // namespace tarnel::ui
