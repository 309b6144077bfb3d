/*
 * Works out the gauge's geometry from its client size, each segment's state from the band of
 * values it covers, and the text shown under the bar.
 */
#include "controls/GaugeLayout.h"

#include <algorithm>
#include <cstdio>

namespace tarnel {

GaugeLayout gaugeLayout(int width, int height) {
    GaugeLayout layout;
    layout.textX = width / 2;
    layout.textY = height - 16;
    layout.barTop = 4;
    // The bar is half the width plus 4 pixels, centred: width 40 gives columns 8 up to 32.
    layout.barLeft = width / 4 - 2;
    layout.barRight = width - width / 4 + 2;
    layout.barHeight = height - 18;
    // Below 22 pixels the count would go negative; a short gauge simply has none.
    layout.segments = std::max(0, (height - 22) / 3);
    return layout;
}

SegmentState segmentState(int segment, int segments, double max, double value) {
    const double n = segments;
    // Rank counts from the bottom. With 10 segments and max 100, segment 9 has rank 1 and covers 0
    // to 10: it is lit above 5 and half-lit above 0.
    const double rank = segments - segment;
    const double low = (rank - 1) * max / n;
    const double half = (rank - 0.5) * max / n;
    if (value > half) {
        return SegmentState::Lit;
    }
    return value > low ? SegmentState::HalfLit : SegmentState::Unlit;
}

std::string gaugeValueText(double value, int decimals, std::string_view unit) {
    const int precision = std::max(0, decimals);
    // The first call only measures the length; the text is then printed into a string of exactly
    // that length.
    const int length = std::snprintf(nullptr, 0, "%.*f %.*s", precision, value,
                                     static_cast<int>(unit.size()), unit.data());
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f %.*s", precision, value,
                  static_cast<int>(unit.size()), unit.data());
    return text;
}

}  // namespace tarnel
