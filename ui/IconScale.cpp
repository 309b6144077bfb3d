#include "ui/IconScale.h"

namespace tarnel::ui {

namespace {

// The design coordinate under the centre of pixel `at` of `size`, in whole numbers.
int designCoordinate(int at, int size) {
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
