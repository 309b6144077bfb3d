// The tray pictures as a StatusNotifierItem host takes them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/IconImage.h"

namespace tarnel {

// The sizes panels commonly draw at, so that none of them has to scale the picture itself.
inline constexpr std::array<int, 4> kSniPixmapSizes{16, 22, 32, 48};

// The picture at size x size pixels, row by row, each pixel opaque ARGB32 in network byte order
// (A, R, G, B); scaled from the 32-pixel design to the nearest pixel, so colours stay exact.
std::vector<std::uint8_t> sniPixmap(const ui::IconImage& image, int size);

}  // namespace tarnel
