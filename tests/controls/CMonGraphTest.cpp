/*
 * Tests CMonGraph, a scrolling line graph that draws ring-buffer samples into an off-screen image
 * of twice the control's width plus one column and shows a slice of the control's width ending at
 * the newest column. The fixture points the graph at the test's own main and sub vectors through
 * SetSeries, so a value must be written into them before AddPoint or Redraw draws that index.
 * Clear resets the image and the cursor, Redraw rebuilds up to an index and AddPoint draws one
 * more. The tests read back GetImage, CursorX and FirstIndex and, where noted, the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/CMonGraph.h"
#include "tests/controls/ControlFrame.h"

namespace tarnel {
namespace {

using test::kBlack;
using test::kGreen;
using test::kGridGreen;
using test::kRed;
using test::kYellow;
using test::pixel;

// Both the vectors' size and the ring length given to SetSeries, so indices run 0..999 and wrap.
constexpr int kRing = 1000;

// 100 x 56 pixels (image 200 columns) over rings of 1000 signed values, scale 0..100: 100 on row
// 0, 50 on row 27, 20 on row 43, 0 on row 55.
class GraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        graph = new CMonGraph;
        ASSERT_TRUE(graph->Create(frame.get(), 1022, wxRect(10, 10, 102, 58)));
        graph->SetClientSize(100, 56);
        graph->SnapWidthToGrid();  // takes the new client size
        graph->SetMax(100);
        // With no sub series there is no red line.
        graph->SetSeries(kRing, RingValueType::Signed64, main.data(), nullptr);
    }

    // Clear then Redraw(0) leaves the cursor at column 0, so the next AddPoint starts at the left
    // edge.
    void start() {
        graph->Clear();
        graph->Redraw(0, false);
    }
    void addPoints(int from, int to) {
        for (int p = from; p <= to; ++p) {
            graph->AddPoint(p, false);
        }
    }
    // Rows of column x, within the control's height, that hold the colour.
    std::vector<int> rowsOf(const wxImage& image, int x, Rgb colour) const {
        std::vector<int> rows;
        for (int y = 0; y < 56; ++y) {
            if (pixel(image, x, y) == colour) {
                rows.push_back(y);
            }
        }
        return rows;
    }
    // Counts columns 0..199 only; column 200 of the 201-wide image is left out.
    int count(const wxImage& image, Rgb colour) const {
        int n = 0;
        for (int x = 0; x < 200; ++x) {
            n += static_cast<int>(rowsOf(image, x, colour).size());
        }
        return n;
    }

    test::ControlFrame frame;
    CMonGraph* graph = nullptr;
    std::vector<std::int64_t> main = std::vector<std::int64_t>(kRing);
    std::vector<std::int64_t> sub = std::vector<std::int64_t>(kRing);
};

TEST_F(GraphTest, ClearDrawsTheGridOverTheBackground) {
    frame.showAndPaint(graph);
    // Data is drawn first so the check shows that Clear removes it as well as resetting the
    // cursor.
    main.assign(kRing, 50);
    graph->Redraw(30, false);
    graph->Clear();
    EXPECT_EQ(graph->CursorX(), 0);
    const wxImage image = graph->GetImage();
    // Only what can be shown is kept: columns 0 to 200, the control's rows.
    ASSERT_EQ(image.GetSize(), wxSize(201, 56));
    // Horizontal grid lines lie at rows 11, 22, 33 and 44, one pixel thick; vertical ones lie
    // every 20 columns, and rows 0 and 55 are grid coloured at those columns.
    for (const int y : {11, 22, 33, 44}) {
        for (const int x : {1, 7, 99, 199, 200}) {
            EXPECT_EQ(pixel(image, x, y), kGridGreen) << x << "," << y;
        }
        EXPECT_EQ(pixel(image, 5, y - 1), kBlack) << y;
        EXPECT_EQ(pixel(image, 5, y + 1), kBlack) << y;
    }
    for (const int x : {0, 20, 180, 200}) {
        for (const int y : {0, 5, 27, 55}) {
            EXPECT_EQ(pixel(image, x, y), kGridGreen) << x << "," << y;
        }
        EXPECT_EQ(pixel(image, std::min(x + 1, 199), 5), kBlack) << x;
    }
    EXPECT_EQ(pixel(image, 19, 55), kBlack);
    EXPECT_EQ(pixel(image, 199, 27), kBlack);
    EXPECT_EQ(count(image, kGreen), 0);
}

TEST_F(GraphTest, TheFirstSampleStartsAtTheLeftEdgeAtItsOwnHeight) {
    frame.showAndPaint(graph);
    start();
    EXPECT_EQ(graph->CursorX(), 0);
    main[0] = main[1] = 50;
    // Each AddPoint moves the cursor one column, and the first sample's line starts at column 0
    // rather than rising from the bottom, so three flat pixels at row 27 are all the green there
    // is.
    graph->AddPoint(0, false);
    EXPECT_EQ(graph->CursorX(), 1);
    graph->AddPoint(1, false);
    EXPECT_EQ(graph->CursorX(), 2);
    const wxImage image = graph->GetImage();
    for (const int x : {0, 1, 2}) {
        EXPECT_EQ(rowsOf(image, x, kGreen), std::vector<int>{27}) << x;
    }
    EXPECT_EQ(count(image, kGreen), 3);
}

TEST_F(GraphTest, AnEmptyRebuildLeavesTheCursorBeforeColumnZero) {
    frame.showAndPaint(graph);
    main[0] = 50;
    // Rebuilding to index -1 without wrapping draws nothing and leaves the cursor at -1, so
    // AddPoint(0) lands on column 0.
    graph->Redraw(-1, false);
    EXPECT_EQ(graph->CursorX(), -1);
    EXPECT_EQ(count(graph->GetImage(), kGreen), 0);
    graph->AddPoint(0, false);
    EXPECT_EQ(graph->CursorX(), 0);
}

TEST_F(GraphTest, ValuesAreDrawnOnTheirRowsAndOutOfScaleOnesAreClipped) {
    frame.showAndPaint(graph);
    const struct {
        std::int64_t value;
        std::vector<int> rows;
    } cases[] = {
        {100, {0}}, {50, {27}}, {20, {43}}, {0, {55}}, {-50, {}}, {1000000000000, {}},
    };
    for (const auto& c : cases) {
        main.assign(kRing, c.value);
        start();
        graph->Redraw(9, false);
        EXPECT_EQ(graph->CursorX(), 9);
        const wxImage image = graph->GetImage();
        for (const int x : {1, 5, 8}) {
            EXPECT_EQ(rowsOf(image, x, kGreen), c.rows) << c.value << " at column " << x;
        }
        // Column 12 lies past the cursor at 9 and must be empty.
        EXPECT_TRUE(rowsOf(image, 12, kGreen).empty()) << c.value;
    }
}

TEST_F(GraphTest, TheSecondLineIsRedAndOnlyWhileItsRingIsSet) {
    frame.showAndPaint(graph);
    main.assign(kRing, 50);
    sub.assign(kRing, 20);
    graph->SetSeries(kRing, RingValueType::Signed64, main.data(), sub.data());
    start();
    graph->Redraw(9, false);
    graph->AddPoint(10, false);
    wxImage image = graph->GetImage();
    for (const int x : {1, 5, 10}) {
        EXPECT_EQ(rowsOf(image, x, kRed), std::vector<int>{43}) << x;
        EXPECT_EQ(rowsOf(image, x, kGreen), std::vector<int>{27}) << x;
    }
    // Dropping the sub series and rebuilding removes every red pixel, not only the new ones.
    graph->SetSeries(kRing, RingValueType::Signed64, main.data(), nullptr);
    graph->Redraw(10, false);
    graph->AddPoint(11, false);
    image = graph->GetImage();
    EXPECT_EQ(count(image, kRed), 0);
    EXPECT_EQ(rowsOf(image, 11, kGreen), std::vector<int>{27});
}

// What the window shows: the control's width of the image, ending at the newest column.
wxImage shownPart(CMonGraph& graph) {
    return graph.GetImage().GetSubImage(
        wxRect(sourceColumn(graph.CursorX(), graph.Width()), 0, graph.Width(), graph.Height()));
}

// Across the step where the image is full, the picture moves on by one column as at every other
// sample: the image moves left by whole grid cells instead of being drawn again.
TEST_F(GraphTest, AFullImageMovesLeftAndThePictureScrollsOneColumnPerSample) {
    frame.showAndPaint(graph);
    for (int i = 0; i < kRing; ++i) {
        // Varying values make any misplaced column show up in the comparison.
        main[static_cast<std::size_t>(i)] = (i * 37) % 101;
        sub[static_cast<std::size_t>(i)] = (i * 11) % 60;
    }
    graph->SetSeries(kRing, RingValueType::Signed64, main.data(), sub.data());
    start();
    int next = 0;
    for (const int full : {199, 299}) {
        addPoints(next, full);
        // full + 1 is added separately below, so the next run starts one index later.
        next = full + 2;
        // After indices 0..199 the cursor reaches 200 and the image is full; the next sample
        // shifts it left by 100 columns, five grid cells, leaving the cursor at 101. For full =
        // 199, FirstIndex becomes 99.
        EXPECT_EQ(graph->CursorX(), 200) << full;
        const wxImage beforeFull = shownPart(*graph);

        graph->AddPoint(full + 1, false);
        EXPECT_EQ(graph->CursorX(), 101) << full;
        EXPECT_EQ(graph->FirstIndex(), full - 100) << full;
        const wxImage after = shownPart(*graph);
        // The new step is drawn in the last two columns; the marker is not in the image.
        for (int x = 0; x + 1 < 99; ++x) {
            for (int y = 0; y < 56; ++y) {
                ASSERT_EQ(pixel(after, x, y), pixel(beforeFull, x + 1, y))
                    << "sample " << full + 1 << " column " << x << " row " << y;
            }
        }
        // The freed columns hold the grid and nothing else.
        const wxImage image = graph->GetImage();
        // Columns 103 to 200 were freed by the shift: row 11 is a grid row, and row 5 is grid
        // coloured only where x is a multiple of 20.
        for (int x = 103; x <= 200; ++x) {
            EXPECT_TRUE(rowsOf(image, x, kGreen).empty() && rowsOf(image, x, kRed).empty()) << x;
            EXPECT_EQ(pixel(image, x, 11), kGridGreen) << x;
            EXPECT_EQ(pixel(image, x, 5), x % 20 == 0 ? kGridGreen : kBlack) << x;
        }
    }
    // A rebuild after it starts from the index at column 0: the newest stays at column 101.
    graph->Redraw(300, false);
    EXPECT_EQ(graph->CursorX(), 101);
}

TEST_F(GraphTest, AWrappedRebuildContinuesFromTheRingsEnd) {
    frame.showAndPaint(graph);
    std::fill(main.begin() + 995, main.end(), 100);
    // With the wrap flag, the rebuild draws the ring's last 101 entries. Column 50 is index 949,
    // still 0, so row 55, while column 98 is index 997, filled with 100, so row 0.
    graph->Redraw(-1, true);  // 899 .. 999
    EXPECT_EQ(graph->CursorX(), 100);
    wxImage image = graph->GetImage();
    EXPECT_EQ(rowsOf(image, 50, kGreen), std::vector<int>{55});
    EXPECT_EQ(rowsOf(image, 98, kGreen), std::vector<int>{0});

    std::fill(main.begin(), main.begin() + 7, 100);
    // Here 95 entries from 905 and 6 from 0 make 101 columns: column 95 is index 0 and column 99
    // is index 4, both at 100.
    graph->Redraw(5, true);  // 905 .. 999, then 0 .. 5
    EXPECT_EQ(graph->CursorX(), 100);
    image = graph->GetImage();
    EXPECT_EQ(rowsOf(image, 50, kGreen), std::vector<int>{55});
    for (const int x : {91, 94, 95, 99}) {
        EXPECT_EQ(rowsOf(image, x, kGreen), std::vector<int>{0}) << x;
    }
    graph->AddPoint(6, true);
    EXPECT_EQ(graph->CursorX(), 101);
    EXPECT_EQ(rowsOf(graph->GetImage(), 101, kGreen), std::vector<int>{0});
}

TEST_F(GraphTest, CallsBeforeTheFirstPaintKeepTheBookkeepingAndTheFirstPaintClears) {
    // Before the first paint, AddPoint still moves the cursor and records the last y. For 50 that
    // is 56 - 2800 / 101 - 1, about 27.3, drawn on row 27; the paint then clears to cursor 0 and
    // bottom row 55.
    main.assign(kRing, 50);
    start();
    addPoints(0, 4);
    EXPECT_EQ(graph->CursorX(), 5);
    EXPECT_DOUBLE_EQ(graph->LastMainY(), 56 - 50 * 56 / 101.0 - 1);
    frame.showAndPaint(graph);
    EXPECT_EQ(graph->CursorX(), 0);
    EXPECT_EQ(graph->LastMainY(), 55);
    EXPECT_EQ(count(graph->GetImage(), kGreen), 0);
}

TEST_F(GraphTest, SnappingKeepsPlaceAndHeightAndMakesTheClientWidthAMultipleOfTwenty) {
    graph->SetSize(wxRect(10, 10, 637, 58));
    // edges is the border's total width; snapping keeps the window's place and height and rounds
    // the client width down to a multiple of 20, so with 4 pixels of border 633 becomes 620.
    const int edges = 637 - graph->GetClientSize().x;
    graph->SnapWidthToGrid();
    EXPECT_EQ(graph->GetRect(), wxRect(10, 10, 620 + edges, 58));
    EXPECT_EQ(graph->Width(), 620);
    EXPECT_EQ(graph->Height(), 58 - edges);
}

// The theme rounds the corners of the sunken edge over the client area.
bool inCorner(int x, int y) {
    // Four-pixel squares in each corner are left out of screen comparisons.
    return (x < 4 || x >= 96) && (y < 4 || y >= 52);
}

// The screen shows the image from the source column and, over it, the yellow marker.
TEST_F(GraphTest, TheWindowShowsThePartEndingAtTheNewestColumnWithTheMarker) {
    frame.showAndPaint(graph);
    for (int i = 0; i < kRing; ++i) {
        // Values switch between 20 and 50 every 7 indices, so the picture has steps that a wrong
        // source column would misplace.
        main[static_cast<std::size_t>(i)] = (i / 7) % 2 == 0 ? 20 : 50;
    }
    const struct {
        int newest;
        int source, marker;
    } steps[] = {{29, 0, 31}, {149, 50, 99}};
    start();
    int next = 0;
    for (const auto& s : steps) {
        addPoints(next, s.newest);
        next = s.newest + 1;
        const wxImage image = graph->GetImage();
        wxImage expected = image.GetSubImage(wxRect(s.source, 0, 100, 56));
        for (int y = 0; y < 56; ++y) {
            // The expected picture is the image slice with the marker column painted yellow over
            // it.
            expected.SetRGB(s.marker, y, 255, 255, 0);
        }
        EXPECT_TRUE(test::waitUntil([&] {
            const wxImage shown = test::screenPixels(graph);
            for (int y = 0; y < 56; ++y) {
                for (int x = 0; x < 100; ++x) {
                    if (!inCorner(x, y) && pixel(shown, x, y) != pixel(expected, x, y)) {
                        return false;
                    }
                }
            }
            return true;
        })) << "newest "
            << s.newest;
        EXPECT_EQ(pixel(test::screenPixels(graph), s.marker, 40), kYellow);
    }
}

// A graph 100 x 56 attached to a history of ten records, as the dialog sets it up.
class ShowGraphQuantityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        history->reset();
        SampleRecord r;
        r.cpuKernel = 20;
        r.cpuUser = 30;
        r.memUsage = 1500000;
        r.memPeak = 3000000;
        for (int i = 0; i < 10; ++i) {
            history->append(r, GraphQuantity::Cpu);
        }
        graph = new CMonGraph;
        ASSERT_TRUE(graph->Create(frame.get(), 1022, wxRect(10, 10, 102, 58)));
        graph->SetClientSize(100, 56);
        graph->SnapWidthToGrid();  // takes the new client size
        graph->SetMax(100);
        graph->SetSeries(SampleHistory::kCapacity, RingValueType::Signed64,
                         history->mainSeries().data(), history->subSeries().data());
        frame.showAndPaint(graph);
    }

    // Returns the division text showGraphQuantity gives for the quantity.
    std::string show(GraphQuantity q, bool kernel) {
        return std::string(showGraphQuantity(*graph, *history, q, kernel).view());
    }
    bool hasColourInColumn(Rgb colour, int x) {
        const wxImage image = graph->GetImage();
        for (int y = 0; y < 56; ++y) {
            if (pixel(image, x, y) == colour) {
                return true;
            }
        }
        return false;
    }

    test::ControlFrame frame;
    CMonGraph* graph = nullptr;
    std::unique_ptr<SampleHistory> history = std::make_unique<SampleHistory>();
};

TEST_F(ShowGraphQuantityTest, TheKernelBoxAddsAndRemovesTheProcessorsRedLine) {
    // Without the kernel box the sub series is detached and only green is drawn; ten records leave
    // the cursor at column 9.
    EXPECT_EQ(show(GraphQuantity::Cpu, false), "20% / div");
    EXPECT_EQ(graph->SubSeries(), nullptr);
    EXPECT_FALSE(hasColourInColumn(kRed, 5));
    EXPECT_TRUE(hasColourInColumn(kGreen, 5));
    EXPECT_EQ(graph->CursorX(), 9);

    EXPECT_EQ(show(GraphQuantity::Cpu, true), "20% / div");
    EXPECT_EQ(graph->SubSeries(), history->subSeries().data());
    EXPECT_TRUE(hasColourInColumn(kRed, 5));
}

TEST_F(ShowGraphQuantityTest, MemoryGetsItsScaleAndAlwaysItsPeakLine) {
    // A memory peak of 3,000,000 gives a 5,000,000 maximum, and Scale is the height over the
    // maximum plus one. The peak line is red even with the kernel box off.
    EXPECT_EQ(show(GraphQuantity::Memory, false), "1,000,000 / div");
    EXPECT_EQ(graph->Max(), 5000000);
    EXPECT_DOUBLE_EQ(graph->Scale(), 56 / 5000001.0);
    EXPECT_EQ(graph->ValueType(), RingValueType::Signed64);
    EXPECT_EQ(graph->MainSeries(), history->mainSeries().data());
    EXPECT_EQ(graph->SubSeries(), history->subSeries().data());
    EXPECT_TRUE(hasColourInColumn(kRed, 5));
    EXPECT_TRUE(hasColourInColumn(kGreen, 5));
}

TEST_F(ShowGraphQuantityTest, NoSelectionKeepsTheScaleAndSeriesAndRedrawsThem) {
    show(GraphQuantity::Memory, true);
    graph->Clear();
    // A value outside the quantities means no selection: the text is empty, the memory scale and
    // both series stay, and the graph is redrawn after the Clear, so the cursor is back at 9 with
    // the red line.
    EXPECT_EQ(show(static_cast<GraphQuantity>(-1), true), "");
    EXPECT_EQ(graph->Max(), 5000000);
    EXPECT_EQ(history->mainSeries()[3], 1500000);
    EXPECT_EQ(graph->SubSeries(), history->subSeries().data());
    EXPECT_EQ(graph->CursorX(), 9);
    EXPECT_TRUE(hasColourInColumn(kRed, 5));
}

}  // namespace
}  // namespace tarnel
