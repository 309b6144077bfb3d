/*
 * Reads ring elements by their stored type and works out the column and row figures the scrolling
 * graph needs: clamped pixel rows, the ring indices a rebuild draws, the scroll step and shift,
 * and the shown part and marker.
 */
#include "controls/GraphGeometry.h"

#include <algorithm>
#include <cstdint>

namespace tarnel {

double ringValue(const void* ring, RingValueType type, int index) {
    switch (type) {
        case RingValueType::Unsigned64:
            return static_cast<double>(static_cast<const std::uint64_t*>(ring)[index]);
        case RingValueType::Signed64:
            return static_cast<double>(static_cast<const std::int64_t*>(ring)[index]);
        case RingValueType::Double:
            break;
    }
    // Double falls through to here, and so does any value outside the enum: the ring is then read
    // as doubles.
    return static_cast<const double*>(ring)[index];
}

int pixelRow(double row) {
    // kLimit is 1,048,576: a row of 5e9 becomes 1,048,576 and -5e9 becomes -1,048,576.
    constexpr double kLimit = 1 << 20;
    return static_cast<int>(row < kLimit ? std::max(row, -kLimit) : kLimit);
}

RebuildWindow rebuildWindow(int newest, bool wrapped, int firstIndex, int width, int imageWidth,
                            int ringSize) {
    RebuildWindow window;
    // newest is held to -1..ringSize-1 before any run is built from it.
    newest = std::max(std::min(newest, ringSize - 1), -1);
    if (!wrapped) {
        window.older = {std::max({firstIndex, newest - imageWidth, 0}), newest};
    } else if (newest < width && newest != ringSize - 1) {
        window.older = {std::max(ringSize - width + newest, 0), ringSize - 1};
        window.newer = {0, newest};
    } else {
        // After a wrap, with newest at or past width or on the ring's last slot, one run from
        // newest - width to newest is enough.
        window.older = {std::max(newest - width, 0), newest};
    }
    return window;
}

bool isScrollStep(double cursorX, int imageWidth) {
    return imageWidth > 0 && cursorX >= imageWidth &&
           static_cast<std::int64_t>(cursorX) % imageWidth == 0;
}

int scrollShift(int width) {
    // A width of 95 shifts 80 columns, 15 shifts 15, and 0 shifts 1.
    return width >= kGridPitch ? width / kGridPitch * kGridPitch : std::max(width, 1);
}

int sourceColumn(double cursorX, int width) {
    // With cursorX 250 and width 200, the window shows image columns from 50.
    return cursorX < width ? 0 : static_cast<int>(cursorX) - width;
}

int markerColumn(double cursorX, int width) {
    const int x = static_cast<int>(cursorX + 1);
    return x < width ? x : width - 1;
}

}  // namespace tarnel
