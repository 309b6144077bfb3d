/*
 * Drives showGraphQuantity on a real CMonGraph in a shown frame and checks that the selection
 * reaches the graph's max, scale and series, that the graph redraws, and that the scale text is
 * returned. Setup appends ten Cpu records and creates the graph at 100 x 56 with signed 64-bit
 * series pointing into the history. It then waits for the first paint, and the tests read the
 * graph's own image for green and red pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/ShowGraphQuantity.h"
#include "tests/controls/ControlFrame.h"

namespace tarnel {
namespace {

using test::kGreen;
using test::kRed;
using test::pixel;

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

    std::string show(GraphQuantity q, bool kernel) {
        return std::string(showGraphQuantity(*graph, *history, q, kernel).view());
    }
    bool hasColourInColumn(Rgb colour, int x) {
        // Searches all 56 rows of one column of the graph's image for an exact colour.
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
    EXPECT_EQ(show(GraphQuantity::Cpu, false), "20% / div");
    // With the kernel box off the graph has no sub series and no red line; the green main line
    // shows, and the cursor stands at 9, the tenth record.
    EXPECT_EQ(graph->SubSeries(), nullptr);
    EXPECT_FALSE(hasColourInColumn(kRed, 5));
    EXPECT_TRUE(hasColourInColumn(kGreen, 5));
    EXPECT_EQ(graph->CursorX(), 9);

    EXPECT_EQ(show(GraphQuantity::Cpu, true), "20% / div");
    EXPECT_EQ(graph->SubSeries(), history->subSeries().data());
    EXPECT_TRUE(hasColourInColumn(kRed, 5));
}

TEST_F(ShowGraphQuantityTest, MemoryGetsItsScaleAndAlwaysItsPeakLine) {
    EXPECT_EQ(show(GraphQuantity::Memory, false), "1,000,000 / div");
    EXPECT_EQ(graph->Max(), 5000000);
    // A top of 5,000,000 over 56 rows gives a scale of 56 / 5,000,001.
    EXPECT_DOUBLE_EQ(graph->Scale(), 56 / 5000001.0);
    EXPECT_EQ(graph->ValueType(), RingValueType::Signed64);
    EXPECT_EQ(graph->MainSeries(), history->mainSeries().data());
    EXPECT_EQ(graph->SubSeries(), history->subSeries().data());
    EXPECT_TRUE(hasColourInColumn(kRed, 5));
    EXPECT_TRUE(hasColourInColumn(kGreen, 5));
}

TEST_F(ShowGraphQuantityTest, NoSelectionKeepsTheScaleAndSeriesAndRedrawsThem) {
    show(GraphQuantity::Memory, true);
    // The image is cleared first, so red and green found afterwards can only come from the redraw.
    graph->Clear();
    // An out-of-range quantity returns empty text but keeps Memory's max and series and redraws
    // them: red returns in column 5 and the cursor is back at 9.
    EXPECT_EQ(show(static_cast<GraphQuantity>(-1), true), "");
    EXPECT_EQ(graph->Max(), 5000000);
    EXPECT_EQ(history->mainSeries()[3], 1500000);
    EXPECT_EQ(graph->SubSeries(), history->subSeries().data());
    EXPECT_EQ(graph->CursorX(), 9);
    EXPECT_TRUE(hasColourInColumn(kRed, 5));
}

}  // namespace
}  // namespace tarnel
