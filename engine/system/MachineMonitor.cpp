#include "engine/system/MachineMonitor.h"

#include "engine/system/MachineFigures.h"

namespace tarnel {

MachineMonitor::MachineMonitor(Platform& platform)
    : platform_(platform),
      generation_(readOsGeneration(platform)),
      counters_(platform),
      clock_(platform),
      memory_(readMemoryStatus(platform)) {}

void MachineMonitor::refresh() {
    memory_ = refreshMachineFigures(platform_, counters_, snapshot_);
    clockGhz_ = clock_.refreshClock(snapshot_.counterClockGhz, generation_);
}

}  // namespace tarnel
