// The state behind the once-a-second machine refresh: the latest two machine samples, the
// processor clock and the figures of the latest refresh. Its owner shows them; the watch copies
// the snapshot into every record.
#pragma once

#include <array>
#include <cstddef>

#include "engine/system/MachineFigures.h"
#include "engine/system/PerfSnapshot.h"
#include "engine/system/ProcessorClock.h"
#include "platform/MachineSample.h"

namespace tarnel {

class Platform;

class MachineMonitor {
  public:
    // Takes the first sample, so that the first refresh has an interval to measure.
    explicit MachineMonitor(Platform& platform);
    MachineMonitor(const MachineMonitor&) = delete;
    MachineMonitor& operator=(const MachineMonitor&) = delete;

    // Takes a sample and derives the figures since the one before, then the processor clock.
    void refresh();

    const PerfSnapshot& snapshot() const { return snapshot_; }
    double clockGhz() const { return clockGhz_; }
    // As read by the latest refresh, or by the first sample before the first refresh.
    const MemoryFigures& memory() const { return memory_; }

  private:
    Platform& platform_;
    std::array<MachineSample, 2> samples_;
    std::size_t newest_ = 0;
    ProcessorClock clock_;
    PerfSnapshot snapshot_;
    double clockGhz_ = 0;
    MemoryFigures memory_;
};

}  // namespace tarnel
