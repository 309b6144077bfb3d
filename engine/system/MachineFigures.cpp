#include "engine/system/MachineFigures.h"

namespace tarnel {

MemoryFigures refreshMachineFigures(Platform& platform, PerfCounterSet& counters,
                                    PerfSnapshot& snapshot) {
    counters.collectCounters(snapshot);
    const MemoryFigures memory = readMemoryStatus(platform);
    snapshot.physMemUsedMb = memory.physMemUsedMb;
    snapshot.pageFileUsedMb = memory.pageFileUsedMb;
    return memory;
}

}  // namespace tarnel
