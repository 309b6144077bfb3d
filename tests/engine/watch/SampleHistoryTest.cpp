/*
 * Tests SampleHistory, a ring of kCapacity slots that holds each appended SampleRecord beside a
 * main and a sub series of whole numbers for the graph. append writes the slot at position, feeds
 * the series from the fields of the chosen quantity, moves position on and sets wrapped once it
 * returns to 0, and may raise the ceiling of that quantity's CeilingGroup. Its AppendResult
 * reports the raise, the new ceiling, where a redraw would end and the scale text, and reset
 * returns ring, series and ceilings to a fresh state.
 */
#include <gtest/gtest.h>

#include "engine/watch/SampleHistory.h"

namespace tarnel {
namespace {

// -1 names no quantity, so appending with it stores the record but touches neither series nor any
// ceiling.
constexpr auto kNone = static_cast<GraphQuantity>(-1);

// Every field distinct, so that a value fed from the wrong field shows.
SampleRecord distinctRecord() {
    // The machine fields carry fractions to show that they are cut to whole numbers, so 55.9 reads
    // as 55.
    SampleRecord r;
    r.time = 1700000000;
    r.cpuKernel = 30;
    r.cpuUser = 12;
    r.perfCpu = 55.9;
    r.perfCpuKernel = 21.0;
    r.perfDiskRead = 1234.9;
    r.perfDiskWrite = 5678.9;
    r.perfDiskActive = 7.9;
    r.perfPhysMem = 2047.9;
    r.perfPageFile = 3071.9;
    r.perfPagesIn = 90.9;
    r.perfPagesOut = 80.9;
    r.memUsage = 111;
    r.memPeak = 222;
    r.pageFileUsage = 333;
    r.pageFilePeak = 444;
    r.ioRead = 555;
    r.ioWrite = 666;
    r.ioOther = 777;
    return r;
}

TEST(SampleHistory, AppendFeedsTheSeriesOfTheChosenQuantity) {
    // A slot left at -99 shows that a series was not written. Cpu's main value is kernel plus
    // user, 30 + 12 = 42, with kernel alone in the sub series.
    constexpr std::int64_t kUntouched = -99;
    const struct {
        GraphQuantity q;
        std::int64_t main;
        std::int64_t sub;
    } cases[] = {
        {GraphQuantity::Cpu, 42, 30},
        {GraphQuantity::Memory, 111, 222},
        {GraphQuantity::PageFile, 333, 444},
        {GraphQuantity::IoRead, 555, kUntouched},
        {GraphQuantity::IoWrite, 666, kUntouched},
        {GraphQuantity::IoOther, 777, kUntouched},
        {GraphQuantity::PerfCpu, 55, 21},
        {GraphQuantity::PerfDiskRead, 1234, kUntouched},
        {GraphQuantity::PerfDiskWrite, 5678, kUntouched},
        {GraphQuantity::PerfDiskActive, 7, kUntouched},
        {GraphQuantity::PerfPhysMem, 2047, kUntouched},
        {GraphQuantity::PerfPageFile, 3071, kUntouched},
        {GraphQuantity::PerfPagesIn, 90, kUntouched},
        {GraphQuantity::PerfPagesOut, 80, kUntouched},
        {kNone, kUntouched, kUntouched},
    };
    SampleHistory history;
    for (const auto& c : cases) {
        // Resetting for each case puts position back at 0, so every case writes slot 0.
        history.reset();
        history.mainSeries()[0] = kUntouched;
        history.subSeries()[0] = kUntouched;
        history.append(distinctRecord(), c.q);
        EXPECT_EQ(history.mainSeries()[0], c.main) << static_cast<int>(c.q);
        EXPECT_EQ(history.subSeries()[0], c.sub) << static_cast<int>(c.q);
        EXPECT_EQ(history.records()[0].time, 1700000000) << static_cast<int>(c.q);
        EXPECT_EQ(history.position(), 1);
    }
}

TEST(SampleHistory, PagesAreTruncatedTowardZero) {
    SampleHistory history;
    // Presetting 5 shows that 0.9 is written as 0 rather than skipped.
    history.mainSeries()[0] = 5;
    SampleRecord r;
    r.perfPagesIn = 0.9;
    history.append(r, GraphQuantity::PerfPagesIn);
    EXPECT_EQ(history.mainSeries()[0], 0);
}

TEST(SampleHistory, AFullRingWrapsAndOverwritesItsOldestSlot) {
    SampleHistory history;
    SampleRecord r;
    // Slot i gets time i, so the slot a record landed in can be read back from its time.
    for (std::int32_t i = 0; i < SampleHistory::kCapacity; ++i) {
        EXPECT_FALSE(history.wrapped()) << i;
        r.time = i;
        r.memUsage = i;
        history.append(r, GraphQuantity::Memory);
    }
    EXPECT_EQ(history.position(), 0);
    EXPECT_TRUE(history.wrapped());
    EXPECT_EQ(history.records()[9999].time, 9999);

    r.time = 10000;
    r.memUsage = 10000;
    // The record after a full ring takes slot 0, and slot 1 still holds the old time 1.
    history.append(r, GraphQuantity::Memory);
    EXPECT_EQ(history.position(), 1);
    EXPECT_TRUE(history.wrapped());
    EXPECT_EQ(history.records()[0].time, 10000);
    EXPECT_EQ(history.mainSeries()[0], 10000);
    EXPECT_EQ(history.records()[1].time, 1);
}

TEST(SampleHistory, APeakBeyondTheCeilingRaisesItAndAsksForARedraw) {
    SampleHistory history;
    SampleRecord r;
    r.memPeak = 3000000;
    // A peak of 3,000,000 rounds up to 5,000,000, above the starting 1000, and the scale text is
    // 5,000,000 / 5.
    const AppendResult first = history.append(r, GraphQuantity::Memory);
    EXPECT_TRUE(first.ceilingRaised);
    EXPECT_EQ(first.ceiling, 5000000);
    // The redraw would end at the slot before the new record; position was 0, so that is -1.
    EXPECT_EQ(first.redrawNewest, -1);
    EXPECT_FALSE(first.redrawWrapped);
    EXPECT_EQ(first.scaleText.view(), "1,000,000 / div");
    EXPECT_EQ(history.ceilings()[CeilingGroup::Memory], 5000000);

    // A smaller peak neither shrinks the ceiling nor redraws; the text still comes.
    r.memPeak = 10;
    const AppendResult second = history.append(r, GraphQuantity::Memory);
    EXPECT_FALSE(second.ceilingRaised);
    EXPECT_EQ(second.scaleText.view(), "1,000,000 / div");
    EXPECT_EQ(history.ceilings()[CeilingGroup::Memory], 5000000);

    // The redraw ends at the slot before this record, with the flag as it was before it.
    for (int i = 2; i < SampleHistory::kCapacity; ++i) {
        history.append(r, GraphQuantity::Memory);
    }
    ASSERT_TRUE(history.wrapped());
    r.memPeak = 6000000;
    const AppendResult wrapped = history.append(r, GraphQuantity::Memory);
    EXPECT_TRUE(wrapped.ceilingRaised);
    // 6,000,000 lies past half of 10,000,000, so the ceiling becomes the whole power.
    EXPECT_EQ(wrapped.ceiling, 10000000);
    EXPECT_EQ(wrapped.redrawNewest, -1);
    EXPECT_TRUE(wrapped.redrawWrapped);
    r.memPeak = 20000000;
    const AppendResult next = history.append(r, GraphQuantity::Memory);
    // 20,000,000 is below a quarter of 100,000,000, giving 25,000,000 and 5,000,000 per division,
    // and the redraw ends at slot 0, where the previous record went.
    EXPECT_EQ(next.redrawNewest, 0);
    EXPECT_EQ(next.scaleText.view(), "5,000,000 / div");
}

TEST(SampleHistory, ACandidateEqualToTheCeilingLeavesIt) {
    SampleHistory history;
    SampleRecord r;
    r.ioWrite = 1000;
    const AppendResult result = history.append(r, GraphQuantity::IoWrite);
    EXPECT_FALSE(result.ceilingRaised);
    // 1000 equals the starting input/output ceiling, so nothing is raised and the text is 1000 /
    // 5.
    EXPECT_EQ(history.ceilings()[CeilingGroup::InputOutput], 1000);
    EXPECT_EQ(result.scaleText.view(), "200 / div");
}

TEST(SampleHistory, QuantitiesOfAGroupShareItsCeilingAndPercentagesNeverGrow) {
    SampleHistory history;
    SampleRecord r;
    r.ioRead = 30000;
    r.cpuKernel = 100;
    r.cpuUser = 100;
    r.perfCpu = 5000;
    // 30,000 lies past a quarter of 100,000, so the shared input/output ceiling becomes 50,000.
    EXPECT_TRUE(history.append(r, GraphQuantity::IoRead).ceilingRaised);
    // Other's 40,000 rounds to the 50,000 that the read already raised: one group.
    r.ioOther = 40000;
    const AppendResult other = history.append(r, GraphQuantity::IoOther);
    EXPECT_FALSE(other.ceilingRaised);
    EXPECT_EQ(other.scaleText.view(), "10,000 / div");
    // A processor time of 100 + 100 = 200 and a machine figure of 5000 still leave the processor
    // ceiling at 100.
    for (const GraphQuantity q : {GraphQuantity::Cpu, GraphQuantity::PerfCpu}) {
        const AppendResult percent = history.append(r, q);
        EXPECT_FALSE(percent.ceilingRaised);
        EXPECT_EQ(percent.scaleText.view(), "20% / div");
    }
    EXPECT_EQ(history.ceilings()[CeilingGroup::Processor], 100);
    // Memory was never graphed here, so its ceiling keeps the starting 1000.
    EXPECT_EQ(history.ceilings()[CeilingGroup::Memory], 1000);
}

TEST(SampleHistory, NoQuantityStoresTheRecordButFeedsNothing) {
    SampleHistory history;
    SampleRecord r;
    r.time = 7;
    r.memPeak = 3000000;
    r.ioRead = 3000000;
    const AppendResult result = history.append(r, kNone);
    EXPECT_FALSE(result.ceilingRaised);
    EXPECT_TRUE(result.scaleText.empty());
    EXPECT_EQ(history.records()[0].time, 7);
    EXPECT_EQ(history.position(), 1);
    EXPECT_EQ(history.mainSeries()[0], 0);
    // Peaks of 3,000,000 raise no ceiling when no quantity is chosen.
    EXPECT_EQ(history.ceilings()[CeilingGroup::Memory], 1000);
    EXPECT_EQ(history.ceilings()[CeilingGroup::InputOutput], 1000);
}

TEST(SampleHistory, ResetClearsEverything) {
    SampleHistory history;
    SampleRecord r;
    r.time = 5;
    r.memPeak = 3000000;
    r.perfPagesOut = 900;
    // kCapacity + 3 appends wrap the ring and leave position at 3, while the memory appends raise
    // that ceiling to 5,000,000 before the reset.
    for (int i = 0; i < SampleHistory::kCapacity + 3; ++i) {
        history.append(r, i % 2 == 0 ? GraphQuantity::Memory : GraphQuantity::PerfPagesOut);
    }
    history.reset();
    EXPECT_EQ(history.position(), 0);
    EXPECT_FALSE(history.wrapped());
    for (int i = 0; i < SampleHistory::kCapacity; ++i) {
        ASSERT_EQ(history.records()[static_cast<std::size_t>(i)].time, 0) << i;
        ASSERT_EQ(history.mainSeries()[static_cast<std::size_t>(i)], 0) << i;
        ASSERT_EQ(history.subSeries()[static_cast<std::size_t>(i)], 0) << i;
    }
    const ScaleCeilings fresh;
    // A default ScaleCeilings holds the starting values that a reset must restore.
    EXPECT_EQ(history.ceilings().values, fresh.values);
    EXPECT_EQ(fresh[CeilingGroup::Processor], 100);
    EXPECT_EQ(fresh[CeilingGroup::Memory], 1000);
    EXPECT_EQ(fresh[CeilingGroup::MachinePageFile], 1000);
    EXPECT_EQ(fresh[CeilingGroup::Pages], 100);
}

}  // namespace
}  // namespace tarnel
