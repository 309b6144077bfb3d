/*
 * Drives MachineMonitor and ProcessorClock against a ScriptedPlatform whose time, sleeps and time
 * stamp counter the tests set by hand. The monitor takes one machine sample when built and
 * measures each refresh from the sample before it. The clock tests check when ProcessorClock
 * sleeps to start a measurement and how it turns counts per millisecond into MHz and GHz. Every
 * figure is traced from the scripted counts.
 */
#include <gtest/gtest.h>

#include "engine/system/MachineMonitor.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

TEST(MachineMonitorTest, ARefreshMeasuresSinceThePreviousSampleAndReadsMemoryAndClock) {
    ScriptedPlatform platform;
    platform.machine.cpu = CpuTicks{};
    platform.machine.nominalMhz = 2400;
    platform.machine.tracksCurrentClock = true;
    platform.machine.currentKhz = 3600000;
    MachineMonitor machine(platform);
    // The constructor takes the first sample, from which the first refresh measures.
    EXPECT_EQ(platform.machineSamples, 1);
    // Before the first refresh only the memory is known, as the gauges' totals need it.
    EXPECT_EQ(machine.memory().pageFileTotalMb, 10240.0);
    EXPECT_EQ(machine.snapshot().cpuTime, 0.0);

    // The second refresh measures from the first: 90 of 100 ticks, not 150 of 200.
    for (const std::uint64_t busy : {60U, 90U}) {
        platform.machine.cpu->user += busy;
        platform.machine.cpu->idle += 100 - busy;
        // Each pass adds 1 GB of swap (1 << 20 kB), so the page file total rises by 2048 MB over
        // the two refreshes, from 10240 to 12288, with memory() following each refresh.
        platform.machine.memory->swapTotal += 1ULL << 20;
        platform.advance(1000);
        machine.refresh();
        EXPECT_DOUBLE_EQ(machine.snapshot().cpuTime, static_cast<double>(busy));
    }
    EXPECT_EQ(machine.snapshot().physMemUsedMb, 2048.0);
    EXPECT_EQ(machine.snapshot().pageFileUsedMb, 3072.0);
    EXPECT_EQ(machine.memory().pageFileTotalMb, 12288.0);
    // The sample tracks the clock, so 3600000 kHz gives 3.6 GHz and no sleep is needed to measure
    // it.
    EXPECT_DOUBLE_EQ(machine.clockGhz(), 3.6);
    EXPECT_EQ(platform.sleptMs, 0u);
}

class ProcessorClockTest : public ::testing::Test {
  protected:
    ScriptedPlatform platform;
    ProcessorClock clock{platform};
};

TEST_F(ProcessorClockTest, TheSamplesClockIsTakenWithoutMeasuring) {
    // A non-zero clock from the sample is returned as given, without sleeping and without starting
    // a measurement, so firstMeasurement stays set.
    EXPECT_EQ(clock.refreshClock(3.0), 3.0);
    EXPECT_EQ(clock.refreshClock(3.0), 3.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    EXPECT_TRUE(clock.state().firstMeasurement);
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsHalfASecondThenEachUsesTheTimeSinceTheLast) {
    // A machine whose sample gives no clock measures it.
    const std::uint64_t start = platform.nowMs;
    EXPECT_DOUBLE_EQ(clock.refreshClock(0), 2.4);
    EXPECT_EQ(platform.sleptMs, 500u);

    platform.nowMs = start + 1000;
    platform.tsc += 3'000'000'000;
    // 3'000'000'000 counts over the 1000 ms since the first refresh is 3'000'000 per ms, 3000 MHz,
    // and there is no second sleep.
    EXPECT_DOUBLE_EQ(clock.refreshClock(0), 3.0);
    EXPECT_EQ(platform.sleptMs, 500u);
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsInHundredMillisecondSteps) {
    platform.tscPerMs = 1'000'000;
    // The sleep rounds 250 ms up to 300 ms, but the count is divided by the 250 passed in:
    // 300'000'000 / 250 = 1'200'000 per ms, 1200 MHz.
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(250), 1200.0);  // 300 ms of counting over 250
    EXPECT_EQ(platform.sleptMs, 300u);
}

TEST_F(ProcessorClockTest, CountsPerMillisecondGiveMegahertz) {
    clock.measureClockMhz(500);
    platform.tsc += 2'400'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 2400.0);
    // A counter read lower than the reference counts the distance.
    platform.tsc -= 1'000'000'000;
    // The reference is the previous reading, so 1'000'000'000 counts below it over 1000 ms gives
    // 1000 MHz.
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 1000.0);
}

TEST_F(ProcessorClockTest, NoElapsedTimeKeepsThePreviousClockAndTheNextMeasurementHolds) {
    clock.measureClockMhz(500);
    platform.tsc += 2'400'000'000;
    clock.measureClockMhz(1000);
    platform.tsc += 5'000'000;
    // Zero or negative elapsed time returns the last figure. The 5'000'000 counts read meanwhile
    // are set aside: the next figure is 3'000'000'000 / 1000 = 3000 MHz, not 3005.
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(0), 2400.0);
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(-20), 2400.0);
    platform.tsc += 3'000'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 3000.0);
}

TEST_F(ProcessorClockTest, FirstMeasurementWithoutElapsedTimeGivesZeroWithoutWaiting) {
    // A first call with no elapsed time gives 0 yet still sets the reference, since the next call
    // measures 2'000'000'000 over 1000 ms as 2000 MHz.
    EXPECT_EQ(clock.measureClockMhz(0), 0.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    platform.tsc += 2'000'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 2000.0);
}

TEST_F(ProcessorClockTest, RefreshAtTimeZeroIsNotTakenForTheFirst) {
    platform.nowMs = 0;
    clock.refreshClock(0);  // measures from -500 and sleeps to 500
    platform.nowMs = 1000;
    platform.tsc += 2'400'000'000;
    // Time 0 counts as a real earlier refresh, so 2'400'000'000 counts over 1000 ms gives 2.4 GHz.
    EXPECT_DOUBLE_EQ(clock.refreshClock(0), 2.4);
}

TEST_F(ProcessorClockTest, WithoutTimeStampCounterTheClockIsZeroWithoutWaiting) {
    platform.tscPresent = false;
    EXPECT_EQ(clock.refreshClock(0), 0.0);
    platform.advance(1000);
    // Without the counter no measurement is started, so nothing sleeps.
    EXPECT_EQ(clock.refreshClock(0), 0.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    // The sample's clock still shows once it gives one.
    EXPECT_EQ(clock.refreshClock(2.0), 2.0);
}

}  // namespace
}  // namespace tarnel
