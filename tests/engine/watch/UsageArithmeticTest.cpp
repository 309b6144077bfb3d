/*
 * Checks buildSampleRecord, which turns a process sample into a record. Percentages come from the
 * change since the previous times, over one nominal cycle spread over the processors. Seconds and
 * figure deltas come from the baseline, and the machine snapshot and calendar time are copied in.
 * Times count in units of which 10,000,000 make a second, as the full-cycle cases show: 40,000,000
 * units on 4 processors over 1000 ms is exactly 100.
 */
#include <gtest/gtest.h>

#include "engine/watch/UsageArithmetic.h"

namespace tarnel {
namespace {

// The first case gives 25,000,000 units over 1000 ms on 4 processors, and 25,000,000 / 40,000,000
// = 0.625 truncates to 62. A negative change or a cycle of zero or less gives 0, anything over a
// full cycle is held at 100, and a processor count of 0 divides as 1.
TEST(UsageArithmetic, PercentagesOverOneNominalCycleSpreadOverProcessors) {
    const struct {
        const char* name;
        std::int64_t previousKernel, kernel;
        std::int64_t cycleMs;
        std::uint32_t processors;
        std::int32_t percent;
    } cases[] = {
        {"25,000,000 units on 4 processors over 1000 ms", 1000, 25001000, 1000, 4, 62},
        {"truncates toward zero", 0, 9999999, 1000, 1, 99},
        {"time that went backwards", 5000000, 4000000, 1000, 1, 0},
        {"more than a full cycle on every processor", 0, 50000000, 1000, 4, 100},
        {"exactly a full cycle on every processor", 0, 40000000, 1000, 4, 100},
        {"zero cycle", 0, 25000000, 0, 4, 0},
        {"negative cycle", 0, 25000000, -100, 4, 0},
        {"no processor count divides as one", 0, 5000000, 1000, 0, 50},
    };
    for (const auto& c : cases) {
        ProcessSample current;
        current.kernelTime = c.kernel;
        // With user time equal to kernel time and the previous pair alike, one expected percentage
        // checks both shares.
        current.userTime = c.kernel;  // the user share follows the same rule
        // The previous times go kernel first, then user; the baseline and machine stay empty
        // because percentages do not use them.
        const SampleRecord r = buildSampleRecord(current, {}, {c.previousKernel, c.previousKernel},
                                                 c.cycleMs, c.processors, {}, 0);
        EXPECT_EQ(r.cpuKernel, c.percent) << c.name;
        EXPECT_EQ(r.cpuUser, c.percent) << c.name;
    }
}

TEST(UsageArithmetic, KernelAndUserAreMeasuredSeparately) {
    ProcessSample current;
    current.kernelTime = 7000000;
    current.userTime = 9000000;
    // Kernel is 7,000,000 - 2,000,000 = 5,000,000 of 10,000,000 units on one processor, so 50.
    // User is 9,000,000 - 7,000,000 = 2,000,000, so 20.
    const SampleRecord r = buildSampleRecord(current, {}, {2000000, 7000000}, 1000, 1, {}, 0);
    EXPECT_EQ(r.cpuKernel, 50);
    EXPECT_EQ(r.cpuUser, 20);
}

TEST(UsageArithmetic, SecondsAreTrueSecondsSinceTheBaselineAtEveryCycle) {
    ProcessSample baseline;
    baseline.kernelTime = 10000000;
    baseline.userTime = 20000000;
    ProcessSample current;
    current.kernelTime = 35000000;
    current.userTime = 21000000;
    // Previous times play no part in the seconds, nor does the cycle.
    const PreviousTimes previous{34000000, 20500000};
    for (const std::int64_t cycleMs : {100, 500, 1000, 5000, 0, -1}) {
        SCOPED_TRACE(cycleMs);
        // Kernel is 35,000,000 - 10,000,000 = 25,000,000 units, or 2.5 s, and user is 1,000,000
        // units, or 0.1 s, whatever the cycle, zero and negative included.
        const SampleRecord r = buildSampleRecord(current, baseline, previous, cycleMs, 4, {}, 0);
        EXPECT_DOUBLE_EQ(r.cpuKernelSeconds, 2.5);
        EXPECT_DOUBLE_EQ(r.cpuUserSeconds, 0.1);
    }
}

TEST(UsageArithmetic, FiguresAndTheirUnclampedDeltasFromTheBaseline) {
    // After two leading fields left at zero come memory usage and peak, page-file usage and peak,
    // then read, write and other I/O. Each delta is current minus baseline and keeps its sign,
    // e.g. 5904 - 10000 = -4096.
    ProcessSample baseline{0, 0, 10000, 20000, 30000, 40000, 500, 600, 700};
    ProcessSample current{0, 0, 5904, 20000, 31000, 45000, 1500, 600, 650};
    const SampleRecord r = buildSampleRecord(current, baseline, {}, 1000, 4, {}, 0);
    EXPECT_EQ(r.memUsage, 5904);
    EXPECT_EQ(r.memPeak, 20000);
    EXPECT_EQ(r.memDeltaUsage, -4096);
    EXPECT_EQ(r.memDeltaPeak, 0);
    EXPECT_EQ(r.pageFileUsage, 31000);
    EXPECT_EQ(r.pageFilePeak, 45000);
    EXPECT_EQ(r.pageFileDeltaUsage, 1000);
    EXPECT_EQ(r.pageFileDeltaPeak, 5000);
    EXPECT_EQ(r.ioRead, 1500);
    EXPECT_EQ(r.ioWrite, 600);
    EXPECT_EQ(r.ioOther, 650);
    EXPECT_EQ(r.ioDeltaRead, 1000);
    EXPECT_EQ(r.ioDeltaWrite, 0);
    EXPECT_EQ(r.ioDeltaOther, -50);
}

TEST(UsageArithmetic, CopiesTheMachineFiguresAndTheTime) {
    PerfSnapshot machine;
    machine.cpuTime = 57.9;
    machine.cpuNonPrivileged = 40.8;
    machine.diskIdle = 92.5;
    machine.diskReadRate = 1048576.5;
    machine.diskWriteRate = 2048.25;
    machine.physMemUsedMb = 3072.5;
    machine.pageFileUsedMb = 4096.75;
    machine.pagesInRate = 0.9;
    machine.pagesOutRate = 12.5;
    const SampleRecord r = buildSampleRecord({}, {}, {}, 1000, 4, machine, 1700000123);
    EXPECT_EQ(r.time, 1700000123);
    EXPECT_EQ(r.perfCpu, 57.9);
    // Only the whole parts are subtracted, so the fractions .9 and .8 do not carry into the
    // result.
    EXPECT_EQ(r.perfCpuKernel, 17.0);  // 57 - 40
    EXPECT_EQ(r.perfDiskRead, 1048576.5);
    EXPECT_EQ(r.perfDiskWrite, 2048.25);
    // Disk activity is 100 minus the idle percentage: 100 - 92.5 = 7.5.
    EXPECT_EQ(r.perfDiskActive, 7.5);
    EXPECT_EQ(r.perfPhysMem, 3072.5);
    EXPECT_EQ(r.perfPageFile, 4096.75);
    EXPECT_EQ(r.perfPagesIn, 0.9);
    EXPECT_EQ(r.perfPagesOut, 12.5);
}

}  // namespace
}  // namespace tarnel
