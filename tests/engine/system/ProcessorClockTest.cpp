/*
 * Drives ProcessorClock against a ScriptedPlatform whose time, counter and sleeps each test sets
 * by hand. refreshClock returns a non-zero clock from the sample unchanged and otherwise measures
 * one from the time-stamp counter, while measureClockMhz divides the counts since its previous
 * call by the elapsed milliseconds it is given. sleptMs is checked beside each result because only
 * a first measurement is expected to wait.
 */
#include <gtest/gtest.h>

#include "engine/system/ProcessorClock.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

class ProcessorClockTest : public ::testing::Test {
  protected:
    ScriptedPlatform platform;
    ProcessorClock clock{platform};
};

TEST_F(ProcessorClockTest, TheSamplesClockIsTakenWithoutMeasuring) {
    // A given clock of 3.0 comes back as is, with no sleep, and the clock still treats its next
    // measurement as the first.
    EXPECT_EQ(clock.refreshClock(3.0), 3.0);
    EXPECT_EQ(clock.refreshClock(3.0), 3.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    EXPECT_TRUE(clock.state().firstMeasurement);
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsHalfASecondThenEachUsesTheTimeSinceTheLast) {
    // A machine whose sample gives no clock measures it.
    const std::uint64_t start = platform.nowMs;
    // The first refresh waits 500 ms and counts during the wait, which gives 2.4.
    EXPECT_DOUBLE_EQ(clock.refreshClock(0), 2.4);
    EXPECT_EQ(platform.sleptMs, 500u);

    platform.nowMs = start + 1000;
    platform.tsc += 3'000'000'000;
    // 3,000,000,000 counts over the 1000 ms since the first refresh give 3.0, and sleptMs stays at
    // 500.
    EXPECT_DOUBLE_EQ(clock.refreshClock(0), 3.0);
    EXPECT_EQ(platform.sleptMs, 500u);
}

TEST_F(ProcessorClockTest, FirstMeasurementWaitsInHundredMillisecondSteps) {
    platform.tscPerMs = 1'000'000;
    EXPECT_DOUBLE_EQ(clock.measureClockMhz(250), 1200.0);  // 300 ms of counting over 250
    // The 250 ms given is rounded up to the next 100 ms step for the wait.
    EXPECT_EQ(platform.sleptMs, 300u);
}

TEST_F(ProcessorClockTest, CountsPerMillisecondGiveMegahertz) {
    clock.measureClockMhz(500);
    platform.tsc += 2'400'000'000;
    // 2,400,000,000 counts over 1000 ms are 2,400,000 per ms, shown as 2400 MHz.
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
    // Zero and negative elapsed times return the last result, yet the 5,000,000 counts read
    // meanwhile do not reach the next result: 3,000,000,000 over 1000 ms give exactly 3000.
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

TEST_F(ProcessorClockTest, RefreshAtTimeZeroIsNotTakenForTheFirst) {
    platform.nowMs = 0;
    clock.refreshClock(0);  // measures from -500 and sleeps to 500
    platform.nowMs = 1000;
    platform.tsc += 2'400'000'000;
    // A first refresh taken at time 0 still counts as done, so 2,400,000,000 counts over 1000 ms
    // give 2.4.
    EXPECT_DOUBLE_EQ(clock.refreshClock(0), 2.4);
}

TEST_F(ProcessorClockTest, WithoutTimeStampCounterTheClockIsZeroWithoutWaiting) {
    platform.tscPresent = false;
    EXPECT_EQ(clock.refreshClock(0), 0.0);
    platform.advance(1000);
    EXPECT_EQ(clock.refreshClock(0), 0.0);
    EXPECT_EQ(platform.sleptMs, 0u);
    // The sample's clock still shows once it gives one.
    EXPECT_EQ(clock.refreshClock(2.0), 2.0);
}

}  // namespace
}  // namespace tarnel
