/*
 * Checks the pure gauge helpers. gaugeLayout places text, bar and segment count from a client
 * size, segmentState decides how each bar segment lights for a value against a maximum, and
 * gaugeValueText formats a value with decimals and a unit. Each helper is traced through a table
 * of cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/GaugeLayout.h"

namespace tarnel {
namespace {

TEST(GaugeLayout, PlacesBarGapAndTextFromTheClientSize) {
    const struct {
        int width, height;
        int textX, textY, barLeft, barRight, barHeight, segments, gapLeft;
    } cases[] = {
        {60, 53, 30, 37, 13, 47, 35, 10, 29}, {64, 56, 32, 40, 14, 50, 38, 11, 31},
        {61, 54, 30, 38, 13, 48, 36, 10, 29}, {60, 25, 30, 9, 13, 47, 7, 1, 29},
        {60, 24, 30, 8, 13, 47, 6, 0, 29},    {60, 10, 30, -6, 13, 47, -8, 0, 29},
    };
    // In every row textX is half the width, textY is height - 16 and barHeight is height - 18; a
    // 25-high gauge still gets one segment, while 24 and below get none, and the bar height can go
    // negative.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const GaugeLayout layout = gaugeLayout(c.width, c.height);
        EXPECT_EQ(layout.textX, c.textX);
        EXPECT_EQ(layout.textY, c.textY);
        EXPECT_EQ(layout.barTop, 4);
        EXPECT_EQ(layout.barLeft, c.barLeft);
        EXPECT_EQ(layout.barRight, c.barRight);
        EXPECT_EQ(layout.barHeight, c.barHeight);
        EXPECT_EQ(layout.segments, c.segments);
        EXPECT_EQ(gapLeft(layout), c.gapLeft);
    }
    // On the 60 x 53 layout, segmentRow for index 9 is row 31.
    EXPECT_EQ(segmentRow(gaugeLayout(60, 53), 9), 31);
}

// States from the top segment down: 'U' unlit, 'h' half lit (lower row only), 'L' lit.
std::string states(int segments, double max, double value) {
    std::string text;
    for (int i = 0; i < segments; ++i) {
        const SegmentState s = segmentState(i, segments, max, value);
        // Each state maps to one letter, so a whole bar compares as a single string.
        text += s == SegmentState::Lit ? 'L' : s == SegmentState::HalfLit ? 'h' : 'U';
    }
    return text;
}

TEST(GaugeSegments, LightFromTheBottomPassingEachThresholdOnlyWhenAboveIt) {
    const struct {
        int segments;
        double max, value;
        const char* states;
    } cases[] = {
        {10, 100, 57, "UUUULLLLLL"},  {10, 100, 0, "UUUUUUUUUU"},
        {10, 100, -5, "UUUUUUUUUU"},  {10, 100, 0.5, "UUUUUUUUUh"},
        {10, 100, 50, "UUUUULLLLL"},  {10, 100, 52, "UUUUhLLLLL"},
        {10, 100, 55, "UUUUhLLLLL"},  {10, 100, 55.01, "UUUULLLLLL"},
        {10, 100, 95, "hLLLLLLLLL"},  {10, 100, 100, "LLLLLLLLLL"},
        {10, 100, 150, "LLLLLLLLLL"}, {4, 2048, 1024, "UULL"},
        {4, 2048, 1200, "UhLL"},      {1, 100, 50, "h"},
    };
    // Ten segments over 100 cover 10 units each. A segment is half lit once the value passes its
    // start and fully lit only past its midpoint: 52 and 55 half light the 50-60 segment, and
    // 55.01 lights it fully. Negative values light nothing and values past max light everything.
    // With 4 segments over 2048, the value 1200 half lights the 1024-1536 segment.
    for (const auto& c : cases) {
        EXPECT_EQ(states(c.segments, c.max, c.value), c.states)
            << c.segments << " segments, max " << c.max << ", value " << c.value;
    }
}

TEST(GaugeValueText, FormatsWithTheDecimalsRoundingAsPrintfAndTheUnit) {
    const struct {
        double value;
        int decimals;
        const char* unit;
        const char* text;
    } cases[] = {
        {12.345, 1, "%", "12.3 %"},   {2048, 0, "MB", "2048 MB"}, {99.96, 1, "%", "100.0 %"},
        {2047.6, 0, "MB", "2048 MB"}, {0, 1, "%", "0.0 %"},       {-12, 0, "MB", "-12 MB"},
        {-0.26, 1, "%", "-0.3 %"},    {57.4, 0, "%", "57 %"},
    };
    // Rounding follows printf: 99.96 at one decimal becomes "100.0", 2047.6 at none becomes
    // "2048", and -0.26 becomes "-0.3"; a space always separates the number from the unit.
    for (const auto& c : cases) {
        EXPECT_EQ(gaugeValueText(c.value, c.decimals, c.unit), c.text) << c.value;
    }
}

}  // namespace
}  // namespace tarnel
