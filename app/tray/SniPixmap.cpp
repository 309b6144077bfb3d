/*
 * Scales a design picture into opaque ARGB bytes for a StatusNotifierItem host, sampling the
 * nearest design pixel.
 */
#include "app/tray/SniPixmap.h"

namespace tarnel {

std::vector<std::uint8_t> sniPixmap(const ui::IconImage& image, int size) {
    std::vector<std::uint8_t> bytes;
    if (size <= 0) {
        return bytes;
    }
    bytes.reserve(static_cast<std::size_t>(size * size * 4));
    // Each target pixel takes the design pixel under its centre.
    const auto source = [size](int i) { return (2 * i + 1) * ui::IconImage::kSize / (2 * size); };
    // Because 2i + 1 < 2 * size, each index stays below kSize; with a kSize of 32 at size 48, x 47
    // reads 95 * 32 / 96 = 31.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const res::Rgb c = image.at(source(x), source(y));
            bytes.insert(bytes.end(), {0xff, c.r, c.g, c.b});
        }
    }
    return bytes;
}

}  // namespace tarnel
