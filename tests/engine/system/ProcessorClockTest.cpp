#include <gtest/gtest.h>

#include "engine/system/ProcessorClock.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

constexpr const char* kMhzValue = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz";

class ProcessorClockTest : public ::testing::Test {
  protected:
    ScriptedPlatform platform;
    ProcessorClock clock{platform};
};

TEST_F(ProcessorClockTest, NewerSystemsTakeTheCounterClockWithoutMeasuring) {
    EXPECT_EQ(clock.refreshClock(3.0, 9), 3.0);
    EXPECT_EQ(clock.refreshClock(3.0, 13), 3.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    EXPECT_TRUE(clock.state().firstMeasurement);
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsHalfASecondThenEachUsesTheTimeSinceTheLast) {
    // Older systems, and newer ones whose counters give no clock, measure.
    for (const auto& [counterGhz, generation] : {std::pair{3.0, 8}, std::pair{0.0, 12}}) {
        SCOPED_TRACE(generation);
        ScriptedPlatform p;
        ProcessorClock c(p);
        const std::uint32_t start = p.tickMs;
        EXPECT_DOUBLE_EQ(c.refreshClock(counterGhz, generation), 2.4);
        EXPECT_EQ(p.sleptMs, 500u);

        p.tickMs = start + 1000;
        p.tsc += 3'000'000'000;
        EXPECT_DOUBLE_EQ(c.refreshClock(counterGhz, generation), 3.0);
        EXPECT_EQ(p.sleptMs, 500u);
    }
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsInHundredMillisecondSteps) {
    platform.tscPerMs = 1'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(250), 1200.0);  // 300 ms of counting over 250
    EXPECT_EQ(platform.sleptMs, 300u);
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsAcrossTheTickCountsWrap) {
    platform.tickMs = 0xFFFFFF00u;
    EXPECT_DOUBLE_EQ(clock.refreshClock(0, 8), 2.4);
    EXPECT_EQ(platform.sleptMs, 500u);
}

TEST_F(ProcessorClockTest, CountsPerMillisecondGiveMegahertz) {
    clock.measureClockMhz(500);
    platform.tsc += 2'400'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 2400.0);
    // A counter read lower than the reference counts the distance.
    platform.tsc -= 1'000'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 1000.0);
}

TEST_F(ProcessorClockTest, NoElapsedTimeKeepsThePreviousClockAndTheNextMeasurementHolds) {
    clock.measureClockMhz(500);
    platform.tsc += 2'400'000'000;
    clock.measureClockMhz(1000);
    platform.tsc += 5'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(0), 2400.0);
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(-20), 2400.0);
    platform.tsc += 3'000'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 3000.0);
}

TEST_F(ProcessorClockTest, FirstMeasurementWithoutElapsedTimeGivesZeroWithoutWaiting) {
    EXPECT_EQ(clock.measureClockMhz(0), 0.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    platform.tsc += 2'000'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(1000), 2000.0);
}

TEST_F(ProcessorClockTest, RefreshAtTickZeroIsNotTakenForTheFirst) {
    platform.tickMs = 0u - 1000u;
    clock.refreshClock(0, 8);  // sleeps to tick -500
    platform.tickMs = 0;
    platform.tsc += 1'200'000'000;
    clock.refreshClock(0, 8);
    platform.tickMs = 1000;
    platform.tsc += 2'400'000'000;
    EXPECT_DOUBLE_EQ(clock.refreshClock(0, 8), 2.4);
}

TEST_F(ProcessorClockTest, WithoutTimeStampCounterTheRegistryIsReadOnce) {
    platform.tscPresent = false;
    platform.registryNumbers[kMhzValue] = 3400;
    EXPECT_DOUBLE_EQ(clock.refreshClock(0, 8), 3.4);
    platform.registryNumbers[kMhzValue] = 1000;
    EXPECT_DOUBLE_EQ(clock.refreshClock(0, 8), 3.4);
    EXPECT_EQ(platform.sleptMs, 0u);
}

TEST_F(ProcessorClockTest, MissingRegistryValueGivesZeroForTheWholeRun) {
    platform.tscPresent = false;
    platform.registryNumbers["HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\Other"] = 1;
    EXPECT_EQ(clock.measureClockMhz(500), 0.0);
    platform.registryNumbers[kMhzValue] = 3400;
    EXPECT_EQ(clock.measureClockMhz(1000), 0.0);

    ScriptedPlatform noKey;
    noKey.tscPresent = false;
    ProcessorClock other(noKey);
    EXPECT_EQ(other.measureClockMhz(500), 0.0);
}

}  // namespace
}  // namespace tarnel
