#include "engine/system/MachineMonitor.h"

#include "platform/Platform.h"

namespace tarnel {

MachineMonitor::MachineMonitor(Platform& platform) : platform_(platform), clock_(platform) {
    platform_.sampleMachine(samples_[newest_]);
    memory_ = memoryFiguresOf(samples_[newest_]);
}

void MachineMonitor::refresh() {
    const MachineSample& older = samples_[newest_];
    newest_ ^= 1;
    MachineSample& newer = samples_[newest_];
    platform_.sampleMachine(newer);
    deriveIntervalFigures(older, newer, snapshot_);
    memory_ = memoryFiguresOf(newer);
    snapshot_.physMemUsedMb = memory_.physMemUsedMb;
    snapshot_.pageFileUsedMb = memory_.pageFileUsedMb;
    clockGhz_ = clock_.refreshClock(snapshot_.counterClockGhz);
}

}  // namespace tarnel
