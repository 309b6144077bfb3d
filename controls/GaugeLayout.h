// Layout, segment states and value text of the bar gauge: plain arithmetic on the client size
// and the values, so it runs without a window.
#pragma once

#include <string>
#include <string_view>

namespace tarnel {

struct GaugeLayout {
    int textX = 0;  // top centre of the value text
    int textY = 0;
    int barLeft = 0;
    int barTop = 0;
    int barRight = 0;   // exclusive
    int barHeight = 0;  // height of the gap that splits the column
    int segments = 0;
};

GaugeLayout gaugeLayout(int width, int height);

// Segments are 2 rows high with one background row below; segment 0 is the top one.
inline int segmentRow(const GaugeLayout& layout, int segment) {
    return layout.barTop + 3 * segment;
}

// Left column of the 2-pixel gap.
inline int gapLeft(const GaugeLayout& layout) {
    return (layout.barRight + layout.barLeft) / 2 - 1;
}

enum class SegmentState { Unlit, HalfLit, Lit };

SegmentState segmentState(int segment, int segments, double max, double value);

// The value with `decimals` decimals (rounded as printf does), a blank and the unit.
std::string gaugeValueText(double value, int decimals, std::string_view unit);

}  // namespace tarnel
