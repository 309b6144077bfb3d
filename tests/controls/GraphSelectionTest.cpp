/*
 * Checks how selectGraphQuantity drives a SampleHistory. For a chosen quantity it rebuilds the
 * main and sub series from the records, decides whether the second line is drawn, and picks a top
 * and per-division text from a ceiling that each group keeps and raises. The fixture appends
 * records under an out-of-range quantity, so appending never feeds the series itself. Each test
 * then inspects the series, the ceilings and the returned selection; selectionNewest is checked
 * for the ring index where a redraw ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/GraphSelection.h"

namespace tarnel {
namespace {

constexpr int kSlots = SampleHistory::kCapacity;

class GraphSelectionTest : public ::testing::Test {
  protected:
    // Each test starts from a reset history: no records and ceilings at 1000.
    GraphSelectionTest() { history->reset(); }

    // Appends records under a quantity that feeds neither series, so the series stay as the test
    // leaves them.
    void append(const SampleRecord& record, int times = 1) {
        for (int i = 0; i < times; ++i) {
            history->append(record, static_cast<GraphQuantity>(-1));
        }
    }
    void fillSub(std::int64_t value) { std::ranges::fill(history->subSeries(), value); }
    double ceiling(CeilingGroup g) const { return history->ceilings()[g]; }

    std::unique_ptr<SampleHistory> history = std::make_unique<SampleHistory>();
};

std::string text(const GraphSelection& s) {
    // scaleText is copied into a std::string so EXPECT_EQ can compare and print it.
    return std::string(s.scaleText.view());
}

TEST_F(GraphSelectionTest, MemoryWithoutAWatchKeepsTheResetCeiling) {
    const auto s = selectGraphQuantity(*history, GraphQuantity::Memory, false);
    ASSERT_TRUE(s);
    // With no records the top stays at the reset ceiling of 1000, shown as "200 / div", which is
    // five divisions.
    EXPECT_EQ(s->top, 1000);
    EXPECT_EQ(ceiling(CeilingGroup::Memory), 1000);
    EXPECT_EQ(text(*s), "200 / div");
    EXPECT_TRUE(s->drawSub);
    // Both series stay zero in every slot.
    EXPECT_EQ(std::ranges::count(history->mainSeries(), 0), kSlots);
    EXPECT_EQ(std::ranges::count(history->subSeries(), 0), kSlots);
}

TEST_F(GraphSelectionTest, MemoryRebuildsBothSeriesAndRaisesItsCeilingFromThePeak) {
    SampleRecord r;
    r.memUsage = 2000000;
    r.memPeak = 2500000;
    append(r, 3);
    r.memUsage = 1200000;
    r.memPeak = 3000000;
    append(r);
    const auto s = selectGraphQuantity(*history, GraphQuantity::Memory, false);
    ASSERT_TRUE(s);
    // The peak of 3,000,000 is the largest value, and the top rises to 5,000,000, with "1,000,000
    // / div" for five divisions.
    EXPECT_EQ(s->top, 5000000);
    EXPECT_EQ(ceiling(CeilingGroup::Memory), 5000000);
    EXPECT_EQ(text(*s), "1,000,000 / div");
    // The main series takes memUsage and the sub series takes memPeak, slot by slot; slot 4, past
    // the four records, stays 0.
    EXPECT_EQ(history->mainSeries()[0], 2000000);
    EXPECT_EQ(history->mainSeries()[3], 1200000);
    EXPECT_EQ(history->subSeries()[2], 2500000);
    EXPECT_EQ(history->subSeries()[3], 3000000);
    EXPECT_EQ(history->mainSeries()[4], 0);
    // Raising the Memory ceiling leaves the ProcessPageFile group at 1000.
    EXPECT_EQ(ceiling(CeilingGroup::ProcessPageFile), 1000);
}

TEST_F(GraphSelectionTest, ProcessorQuantitiesHaveAFixedTopAndTheirSecondLineWithKernel) {
    SampleRecord r;
    r.cpuKernel = 20;
    r.cpuUser = 30;
    r.perfCpu = 75.9;
    r.perfCpuKernel = 12.7;
    r.perfDiskActive = 33.3;
    append(r, 2);
    const struct {
        GraphQuantity q;
        bool kernel;
        std::int64_t main, sub;
        bool drawSub;
    } cases[] = {
        {GraphQuantity::Cpu, true, 50, 20, true},
        {GraphQuantity::Cpu, false, 50, 20, false},
        {GraphQuantity::PerfCpu, true, 75, 12, true},
        {GraphQuantity::PerfCpu, false, 75, 12, false},
        {GraphQuantity::PerfDiskActive, true, 33, -7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.q));
        // Filling the sub series with -7 before each case shows which quantities write it. Cpu and
        // PerfCpu write it even with the kernel box off, where only drawSub follows the box, while
        // PerfDiskActive leaves it alone. Cpu's main value is kernel plus user (20 + 30 = 50), and
        // PerfCpu's 75.9 and 12.7 are truncated to 75 and 12.
        fillSub(-7);
        const auto s = selectGraphQuantity(*history, c.q, c.kernel);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->top, 100);
        EXPECT_EQ(text(*s), "20% / div");
        EXPECT_EQ(s->drawSub, c.drawSub);
        EXPECT_EQ(history->mainSeries()[1], c.main);
        EXPECT_EQ(history->subSeries()[1], c.sub);
    }
}

TEST_F(GraphSelectionTest, SingleLineQuantitiesLeaveTheSecondSeriesAlone) {
    SampleRecord r;
    r.ioRead = 700;
    r.ioWrite = 9000;
    r.ioOther = 20;
    r.perfDiskRead = 1000.5;
    r.perfPhysMem = 3999.9;
    r.perfPageFile = 12000;
    r.perfPagesIn = 24000.9;
    r.perfPagesOut = 0.9;
    append(r);
    const struct {
        GraphQuantity q;
        std::int64_t main;
        double top;
        const char* text;
    } cases[] = {
        {GraphQuantity::IoRead, 700, 1000, "200 / div"},
        {GraphQuantity::IoOther, 20, 1000, "200 / div"},
        {GraphQuantity::PerfDiskRead, 1000, 1000, "200 / div"},
        {GraphQuantity::PerfPhysMem, 3999, 5000, "1000MB / div"},
        {GraphQuantity::PerfPageFile, 12000, 25000, "5000MB / div"},
        {GraphQuantity::PerfPagesIn, 24000, 25000, "5,000 / div"},
        {GraphQuantity::PerfPagesOut, 0, 25000, "5,000 / div"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.q));
        fillSub(-7);
        const auto s = selectGraphQuantity(*history, c.q, true);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->drawSub);
        // Fractions are truncated (1000.5 to 1000, 3999.9 to 3999, 0.9 to 0); PerfPhysMem and
        // PerfPageFile show "MB" without separators, and the page counts use commas.
        EXPECT_EQ(history->mainSeries()[0], c.main);
        EXPECT_EQ(std::ranges::count(history->subSeries(), -7), kSlots);
        EXPECT_EQ(s->top, c.top);
        EXPECT_EQ(text(*s), c.text);
    }
}

TEST_F(GraphSelectionTest, EachQuantityShowsItsOwnGroupsCeilingAndSharedGroupsKeepTheLarger) {
    SampleRecord r;
    r.memPeak = 40000;
    r.pageFilePeak = 600;
    r.ioRead = 70000;
    r.ioWrite = 3000;
    append(r);
    EXPECT_EQ(selectGraphQuantity(*history, GraphQuantity::Memory, true)->top, 50000);
    EXPECT_EQ(selectGraphQuantity(*history, GraphQuantity::PageFile, true)->top, 1000);
    // IoWrite's own 3000 first gives 5000; once IoRead has raised the shared group to 100,000,
    // IoWrite shows that larger top too, while PageFile's 600 stays at 1000.
    EXPECT_EQ(selectGraphQuantity(*history, GraphQuantity::IoWrite, true)->top, 5000);
    EXPECT_EQ(selectGraphQuantity(*history, GraphQuantity::IoRead, true)->top, 100000);
    const auto write = selectGraphQuantity(*history, GraphQuantity::IoWrite, true);
    EXPECT_EQ(write->top, 100000);
    EXPECT_EQ(text(*write), "20,000 / div");
}

TEST_F(GraphSelectionTest, TheTopIsTheNiceCeilingOfTheLargestValueAgainstALowerCeiling) {
    const struct {
        std::int64_t largest;
        double top;
        const char* text;
    } cases[] = {
        {100000000, 100000000, "20,000,000 / div"},
        {100000001, 250000000, "50,000,000 / div"},
        {1000, 1000, "200 / div"},
    };
    // The expected tops step through 1, 2.5 and 5 times a power of ten: 100,000,000 is kept, one
    // more jumps to 250,000,000, and 1000 stays at 1000.
    for (const auto& c : cases) {
        history->reset();
        SampleRecord r;
        r.ioOther = c.largest;
        append(r);
        const auto s = selectGraphQuantity(*history, GraphQuantity::IoOther, false);
        EXPECT_EQ(s->top, c.top) << c.largest;
        EXPECT_EQ(text(*s), c.text) << c.largest;
    }
}

TEST_F(GraphSelectionTest, TheLargestValueIsTakenOverEverySlotNotOnlyThisWatchs) {
    SampleRecord r;
    r.ioRead = 900000;
    append(r, 5);
    // After the reset, the earlier 900,000 records no longer count.
    history->reset();  // a new Start: the records are zero again
    append(SampleRecord{}, 2);
    EXPECT_EQ(selectGraphQuantity(*history, GraphQuantity::IoRead, false)->top, 1000);

    history->reset();
    append(SampleRecord{}, kSlots - 1);
    r.ioRead = 900000;
    append(r);  // the last slot
    // The only nonzero record sits in the last slot, so the top of 1,000,000 shows that the scan
    // reaches the end of the ring.
    EXPECT_EQ(selectGraphQuantity(*history, GraphQuantity::IoRead, false)->top, 1000000);
}

TEST_F(GraphSelectionTest, AQuantityOutsideTheBoxChangesNothing) {
    SampleRecord r;
    r.memUsage = 5;
    r.memPeak = 9000;
    append(r);
    std::ranges::fill(history->mainSeries(), 3);
    fillSub(4);
    for (const int q : {-1, 14}) {
        // -1 and 14 name no quantity; the call returns nothing and leaves both series and the
        // Memory ceiling untouched despite the recorded 9000 peak.
        EXPECT_FALSE(selectGraphQuantity(*history, static_cast<GraphQuantity>(q), true)) << q;
    }
    EXPECT_EQ(std::ranges::count(history->mainSeries(), 3), kSlots);
    EXPECT_EQ(std::ranges::count(history->subSeries(), 4), kSlots);
    EXPECT_EQ(ceiling(CeilingGroup::Memory), 1000);
}

TEST_F(GraphSelectionTest, TheRedrawEndsWithTheNewestRecord) {
    // An empty history ends at index 0, and seven appends end at 6. A full ring of kSlots ends at
    // 9999, and one more append wraps to 0.
    EXPECT_EQ(selectionNewest(*history), 0);
    append(SampleRecord{}, 7);
    EXPECT_EQ(selectionNewest(*history), 6);
    append(SampleRecord{}, kSlots - 7);
    ASSERT_TRUE(history->wrapped());
    EXPECT_EQ(selectionNewest(*history), 9999);
    append(SampleRecord{});
    EXPECT_EQ(selectionNewest(*history), 0);
}

}  // namespace
}  // namespace tarnel
