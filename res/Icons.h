// Icon designs, 32 x 32 pixels: the tray icons 250 to 290 and the application icon 128.
#pragma once

#include "res/Resource.h"
#include "res/Templates.h"

namespace tarnel::res {

inline constexpr int kIconSize = 32;

// Every tray icon: a grey square with a white one-pixel edge at the right and the bottom.
inline constexpr Rgb kTrayBackground{128, 128, 128};
inline constexpr PixelRect kTrayEdges[] = {{31, 0, 31, 31}, {0, 31, 31, 31}};
inline constexpr Rgb kTrayEdge{255, 255, 255};

// Processor icons (250 + 5 x left + right): two columns of four cells, [column][n] the cell that
// is lit when the column's count is above n (n counted from the bottom).
inline constexpr int kCellsPerColumn = 4;
inline constexpr PixelRect kCells[2][kCellsPerColumn] = {
    {{2, 25, 14, 30}, {2, 17, 14, 22}, {2, 9, 14, 14}, {2, 1, 14, 6}},
    {{17, 25, 29, 30}, {17, 17, 29, 22}, {17, 9, 29, 14}, {17, 1, 29, 6}},
};
inline constexpr Rgb kCellLit{0, 255, 0};
inline constexpr Rgb kCellUnlit{0, 128, 0};

// Disk icons (275 + activity flags): one lamp per flag bit, in bit order (disk write, disk read,
// pages out, pages in), each over a white shadow that is the lamp moved right and down.
inline constexpr PixelRect kLamps[] = {
    {3, 3, 12, 12}, {18, 3, 27, 12}, {3, 18, 12, 27}, {18, 18, 27, 27}};
inline constexpr Rgb kLampLit[] = {{255, 0, 0}, {0, 255, 255}, {255, 0, 0}, {0, 255, 255}};
inline constexpr Rgb kLampOff{0, 0, 0};
inline constexpr Rgb kLampShadow{255, 255, 255};
inline constexpr int kLampShadowOffset = 2;

// Application icon (128), painted in this order: a bar chart on a dark screen in a grey bezel.
inline constexpr ColouredRect kApplicationIcon[] = {
    {{0, 0, 31, 31}, {128, 128, 128}},  {{31, 0, 31, 31}, {255, 255, 255}},
    {{0, 31, 31, 31}, {255, 255, 255}}, {{3, 3, 28, 28}, {0, 0, 0}},
    {{5, 17, 8, 26}, {0, 255, 0}},      {{11, 11, 14, 26}, {0, 255, 0}},
    {{17, 20, 20, 26}, {0, 255, 0}},    {{23, 6, 26, 26}, {0, 255, 0}},
    {{11, 11, 14, 12}, {255, 0, 0}},    {{23, 6, 26, 7}, {255, 0, 0}},
    {{5, 27, 26, 27}, {0, 128, 0}},
};

}  // namespace tarnel::res
