/*
 * Checks the graph's index and pixel arithmetic. It covers which ring indices a rebuild redraws,
 * when the cursor triggers a scroll and how far it moves, and which image column shows along with
 * where the marker goes. It also covers how values map to rows, how each ring element kind reads
 * as a double, and how a client width snaps to the grid pitch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "controls/GraphGeometry.h"

namespace tarnel {
namespace {

// Unrolls a RebuildWindow through size() and at() so a whole window compares against one vector.
std::vector<int> indices(const RebuildWindow& window) {
    std::vector<int> out;
    for (int k = 0; k < window.size(); ++k) {
        out.push_back(window.at(k));
    }
    return out;
}

// A small graph, 4 columns wide (image 8) over a ring of 20, spells every window out.
TEST(GraphRebuildWindow, IndicesDrawnAtColumnsZeroOnward) {
    const struct {
        int newest;
        bool wrapped;
        int firstIndex;
        std::vector<int> indices;
    } cases[] = {
        {-1, false, 0, {}},
        {0, false, 0, {0}},
        {5, false, 0, {0, 1, 2, 3, 4, 5}},
        {12, false, 8, {8, 9, 10, 11, 12}},
        // Never more points than the image has columns.
        {15, false, 0, {7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {2, true, 0, {18, 19, 0, 1, 2}},
        {0, true, 0, {16, 17, 18, 19, 0}},
        {-1, true, 0, {15, 16, 17, 18, 19}},
        {4, true, 0, {0, 1, 2, 3, 4}},
        {10, true, 3, {6, 7, 8, 9, 10}},
        {19, true, 0, {15, 16, 17, 18, 19}},
    };
    for (const auto& c : cases) {
        // Unwrapped, the window runs from firstIndex to newest: 8 to 12 gives five points, and 0
        // to 15 is cut to its last nine. Wrapped, each case gives the five points ending at
        // newest, taken across the ring's end at 19 when newest is small; newest -1 ends at 19.
        EXPECT_EQ(indices(rebuildWindow(c.newest, c.wrapped, c.firstIndex, 4, 8, 20)), c.indices)
            << "newest " << c.newest << (c.wrapped ? " wrapped" : "") << " first " << c.firstIndex;
    }
}

TEST(GraphRebuildWindow, WrappedNearTheRingStartContinuesFromItsEnd) {
    const RebuildWindow window = rebuildWindow(5, true, 0, 600, 1200, 10000);
    // A control 600 wide over a ring of 10000 gives 601 points: 9405 at position 0 up to 9999 at
    // 594, then 0 through 5 at 595..600.
    ASSERT_EQ(window.size(), 601);
    EXPECT_EQ(window.at(0), 10000 - 600 + 5);
    EXPECT_EQ(window.at(594), 9999);
    EXPECT_EQ(window.at(595), 0);
    EXPECT_EQ(window.at(600), 5);
}

TEST(GraphScrollStep, ComesWhenTheCursorReachesAMultipleOfTheImageWidth) {
    const struct {
        double cursor;
        int imageWidth;
        bool step;
    } cases[] = {
        {1199, 1200, false}, {1200, 1200, true},   {1201, 1200, false},
        {2400, 1200, true},  {0, 1200, false},     {-1, 1200, false},
        {600, 1200, false},  {1200.5, 1200, true}, {0, 0, false},
    };
    for (const auto& c : cases) {
        // A step comes only when the cursor, truncated, is a positive whole multiple of the image
        // width: 1200 and 2400 step and 1200.5 counts as 1200, while 0, -1, 600 and a zero width
        // do not.
        EXPECT_EQ(isScrollStep(c.cursor, c.imageWidth), c.step) << c.cursor;
    }
}

TEST(GraphScrollStep, MovesWholeGridCellsButNeverMoreThanTheControlIsWide) {
    const struct {
        int width, shift;
    } cases[] = {{600, 600}, {100, 100}, {619, 600}, {20, 20}, {7, 7}, {0, 1}};
    for (const auto& c : cases) {
        // Widths 600, 100, 20 and 7 come back unchanged, 619 is cut to 600, and 0 gives a shift of
        // 1.
        EXPECT_EQ(scrollShift(c.width), c.shift) << c.width;
    }
}

TEST(GraphWindowPart, ShowsTheColumnsUpToTheNewestAndTheMarkerRightOfIt) {
    const struct {
        double cursor;
        int source, marker;
    } cases[] = {
        {-1, 0, 0},    {0, 0, 1},     {300, 0, 301}, {598, 0, 599},
        {599, 0, 599}, {600, 0, 599}, {601, 1, 599}, {1200, 600, 599},
    };
    for (const auto& c : cases) {
        // With image width 600, the source column stays 0 up to cursor 600 and then trails the
        // cursor by 600 (601 gives 1, 1200 gives 600). The marker sits one right of the cursor but
        // stops at 599, and a negative cursor puts both at 0.
        EXPECT_EQ(sourceColumn(c.cursor, 600), c.source) << c.cursor;
        EXPECT_EQ(markerColumn(c.cursor, 600), c.marker) << c.cursor;
    }
}

TEST(GraphValueRow, ZeroOnTheBottomRowTopOfScaleOnRowZero) {
    // The expected rows fit 55 - value x 56/101, truncated toward zero: 50 gives 27.28, so row 27;
    // 200 gives -55.9, so -55; -2 gives 56.1, so 56.
    const double scale = graphScale(56, 100);
    const struct {
        double value;
        int row;
    } cases[] = {
        {100, 0}, {50, 27}, {0, 55}, {-1, 55}, {-2, 56}, {-50, 82}, {200, -55},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pixelRow(valueRow(c.value, 56, scale)), c.row) << c.value;
    }
    // A top of 5,000,000 bytes over 56 rows.
    EXPECT_EQ(pixelRow(valueRow(5000000, 56, graphScale(56, 5000000))), 0);
}

TEST(GraphValueRow, FarOffRowsStayAddressable) {
    // pixelRow clamps to plus or minus 2^20, a NaN reads as the positive limit, and -0.7 truncates
    // toward zero to 0.
    EXPECT_EQ(pixelRow(1e300), 1 << 20);
    EXPECT_EQ(pixelRow(-1e300), -(1 << 20));
    EXPECT_EQ(pixelRow(std::nan("")), 1 << 20);
    EXPECT_EQ(pixelRow(-0.7), 0);
}

TEST(GraphRingValue, ReadsEachElementKind) {
    const std::uint64_t unsignedRing[] = {0, (std::uint64_t{1} << 63) + 4096};
    const std::int64_t signedRing[] = {7, -5};
    const double doubleRing[] = {1.5, -2.25};
    // The unsigned element 2^63 + 4096 reads as 9223372036854779904; the same bits read as
    // Signed64 give -2^63 + 4096.
    EXPECT_EQ(ringValue(unsignedRing, RingValueType::Unsigned64, 1), 9223372036854779904.0);
    EXPECT_EQ(ringValue(unsignedRing, RingValueType::Signed64, 1), -9223372036854771712.0);
    EXPECT_EQ(ringValue(signedRing, RingValueType::Signed64, 1), -5.0);
    EXPECT_EQ(ringValue(doubleRing, RingValueType::Double, 1), -2.25);
}

TEST(GraphWidth, SnapsTheClientWidthToTheGridPitch) {
    // The expected widths are the client width rounded down to a multiple of 20, plus the pitch:
    // 637 gives 620 + 4 = 624, 640 gives 640 + 4 = 644, and 19 gives 0 + 2 = 2.
    EXPECT_EQ(snapGraphWidth(637, 4), 624);
    EXPECT_EQ(snapGraphWidth(637, 2), 622);
    EXPECT_EQ(snapGraphWidth(640, 4), 644);
    EXPECT_EQ(snapGraphWidth(19, 2), 2);
}

}  // namespace
}  // namespace tarnel
