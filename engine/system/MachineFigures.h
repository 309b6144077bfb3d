// The non-drawing part of the once-a-second machine refresh: the counters collected and the
// memory status read into the snapshot that the watch copies into every record.
#pragma once

#include "engine/system/MemoryStatus.h"
#include "engine/system/PerfCounterSet.h"
#include "engine/system/PerfSnapshot.h"

namespace tarnel {

// Gives the memory figures read, for the gauges that show their totals.
MemoryFigures refreshMachineFigures(Platform& platform, PerfCounterSet& counters,
                                    PerfSnapshot& snapshot);

}  // namespace tarnel
