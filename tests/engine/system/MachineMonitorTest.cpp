#include <gtest/gtest.h>

#include "engine/system/MachineMonitor.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

TEST(MachineMonitorTest, ARefreshReadsCountersMemoryAndClockTogether) {
    ScriptedPlatform platform;
    const auto counter = [&](const char* path, double value) {
        platform.setCounter(std::string("\\\\SCRIPTED\\") + path, {value});
    };
    counter("Processor Information(_Total)\\% Processor Time", 60);
    counter("Processor Information(_Total)\\Processor Frequency", 2400);
    counter("Processor Information(_Total)\\% Processor Performance", 150);
    MachineMonitor machine(platform);
    // Before the first refresh only the memory is known, as the gauges' totals need it.
    EXPECT_EQ(machine.memory().pageFileTotalMb, 10240.0);
    EXPECT_EQ(machine.snapshot().cpuTime, 0.0);

    machine.open();
    platform.memoryEx.ullTotalPageFile = 12ULL << 30;
    platform.advance(1000);
    machine.refresh();
    EXPECT_EQ(machine.snapshot().cpuTime, 60.0);
    EXPECT_EQ(machine.snapshot().physMemUsedMb, 2048.0);
    EXPECT_EQ(machine.snapshot().pageFileUsedMb, 5120.0);
    EXPECT_EQ(machine.memory().pageFileTotalMb, 12288.0);
    EXPECT_DOUBLE_EQ(machine.clockGhz(), 3.6);

    machine.close();
    EXPECT_EQ(platform.queriesClosed(), 1);
}

}  // namespace
}  // namespace tarnel
