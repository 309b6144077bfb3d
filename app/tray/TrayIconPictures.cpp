/*
 * Paints a tray picture from its number: background and edges, then either two columns of cells or
 * four disk lamps.
 */
#include "app/tray/TrayIconPictures.h"

#include "res/Icons.h"

namespace tarnel {

ui::IconImage trayIconImage(int number) {
    ui::IconImage image;
    image.fill({0, 0, res::kIconSize - 1, res::kIconSize - 1}, res::kTrayBackground);
    for (const auto& edge : res::kTrayEdges) {
        image.fill(edge, res::kTrayEdge);
    }
    if (number >= res::IDI_CPU_FIRST && number < res::IDI_DISK_FIRST) {
        const int index = number - res::IDI_CPU_FIRST;
        // Index 13 gives {2, 3}: column 0 lights two cells, column 1 three, counted from n = 0.
        const int lit[2] = {index / 5, index % 5};
        for (int column = 0; column < 2; ++column) {
            for (int n = 0; n < res::kCellsPerColumn; ++n) {
                image.fill(res::kCells[column][n],
                           n < lit[column] ? res::kCellLit : res::kCellUnlit);
            }
        }
    } else if (number >= res::IDI_DISK_FIRST && number <= res::IDI_TRAY_LAST) {
        const int flags = number - res::IDI_DISK_FIRST;
        for (int bit = 0; bit < 4; ++bit) {
            const res::PixelRect& lamp = res::kLamps[bit];
            const int shift = res::kLampShadowOffset;
            // Each shadow is painted first, shifted by kLampShadowOffset, so the lamp painted next
            // covers all of it but the offset edge.
            image.fill(
                {lamp.left + shift, lamp.top + shift, lamp.right + shift, lamp.bottom + shift},
                res::kLampShadow);
            image.fill(lamp, (flags & (1 << bit)) != 0 ? res::kLampLit[bit] : res::kLampOff);
        }
    }
    return image;
}

}  // namespace tarnel
