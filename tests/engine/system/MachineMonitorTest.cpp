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
    EXPECT_EQ(platform.machineSamples, 1);
    // Before the first refresh only the memory is known, as the gauges' totals need it.
    EXPECT_EQ(machine.memory().pageFileTotalMb, 10240.0);
    EXPECT_EQ(machine.snapshot().cpuTime, 0.0);

    // The second refresh measures from the first: 90 of 100 ticks, not 150 of 200.
    for (const std::uint64_t busy : {60U, 90U}) {
        platform.machine.cpu->user += busy;
        platform.machine.cpu->idle += 100 - busy;
        platform.machine.memory->swapTotal += 1ULL << 20;
        platform.advance(1000);
        machine.refresh();
        EXPECT_DOUBLE_EQ(machine.snapshot().cpuTime, static_cast<double>(busy));
    }
    EXPECT_EQ(machine.snapshot().physMemUsedMb, 2048.0);
    EXPECT_EQ(machine.snapshot().pageFileUsedMb, 3072.0);
    EXPECT_EQ(machine.memory().pageFileTotalMb, 12288.0);
    EXPECT_DOUBLE_EQ(machine.clockGhz(), 3.6);
    EXPECT_EQ(platform.sleptMs, 0u);
}

}  // namespace
}  // namespace tarnel
