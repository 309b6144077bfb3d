/*
 * Paints an icon design, a list of coloured rectangles, into the fixed square of pixels and
 * resamples that square to other sizes. paint hands the rectangles to fill in list order, so where
 * parts overlap the later one covers the earlier.
 */
#include "ui/IconImage.h"

#include <algorithm>

namespace tarnel::ui {

void IconImage::fill(const res::PixelRect& rect, res::Rgb colour) {
    // Each edge is clipped to 0..kSize-1, which keeps the index in range; a rectangle wholly
    // outside gives left > right or top > bottom, and the loop does nothing.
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

namespace {

// The design coordinate under the centre of pixel `at` of `size`, in whole numbers.
int designCoordinate(int at, int size) {
    // Integer division picks the design pixel. With kSize 32 and size 64, pixels 2 and 3 give
    // 160/128 = 1 and 224/128 = 1, and pixel 4 gives 288/128 = 2.
    return (2 * at + 1) * IconImage::kSize / (2 * size);
}

}  // namespace

std::vector<res::Rgb> scaleIcon(const IconImage& image, int size) {
    std::vector<res::Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels.push_back(image.at(designCoordinate(x, size), designCoordinate(y, size)));
        }
    }
    return pixels;
}

}  // namespace tarnel::ui
