// The state behind the once-a-second machine refresh: the counter set, the processor clock and
// the figures of the latest refresh. Its owner shows them; the watch copies the snapshot into
// every record.
#pragma once

#include "engine/system/MemoryStatus.h"
#include "engine/system/OsGeneration.h"
#include "engine/system/PerfCounterSet.h"
#include "engine/system/PerfSnapshot.h"
#include "engine/system/ProcessorClock.h"

namespace tarnel {

class Platform;

class MachineMonitor {
  public:
    // Reads the system's generation and the memory status; the counters wait for open().
    explicit MachineMonitor(Platform& platform);
    MachineMonitor(const MachineMonitor&) = delete;
    MachineMonitor& operator=(const MachineMonitor&) = delete;

    // Once, before the first refresh.
    void open() { counters_.openCounterSet(generation_); }
    // Collects the counters and reads the memory status, then the processor clock.
    void refresh();
    // Before the program ends; the counter set is closed on destruction otherwise.
    void close() { counters_.closeCounterSet(); }

    OsGeneration generation() const { return generation_; }
    const PerfSnapshot& snapshot() const { return snapshot_; }
    double clockGhz() const { return clockGhz_; }
    // As read by the latest refresh, or at construction before the first.
    const MemoryFigures& memory() const { return memory_; }

  private:
    Platform& platform_;
    OsGeneration generation_;
    PerfCounterSet counters_;
    ProcessorClock clock_;
    PerfSnapshot snapshot_;
    double clockGhz_ = 0;
    MemoryFigures memory_;
};

}  // namespace tarnel
