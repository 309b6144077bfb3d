// A watch cycle's reading turned into the record the history keeps. Pure arithmetic.
#pragma once

#include <cstdint>

#include "engine/system/MachineFigures.h"
#include "engine/watch/SampleRecord.h"

namespace tarnel {

struct PreviousTimes {
    std::int64_t kernelTime = 0;  // 100-ns units
    std::int64_t userTime = 0;
};

// Percentages over one nominal cycle against the previous times, seconds and deltas against the
// baseline, machine figures copied from the latest refresh. A cycleMs below 1 gives zero
// percentages.
SampleRecord buildSampleRecord(const ProcessSample& current, const ProcessSample& baseline,
                               PreviousTimes previous, std::int64_t cycleMs,
                               std::uint32_t processorCount, const PerfSnapshot& machine,
                               std::int64_t calendarTime);

}  // namespace tarnel
