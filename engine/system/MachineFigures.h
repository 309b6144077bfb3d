// The machine figures of the last interval, derived from two machine samples; pure.
#pragma once

#include "engine/system/PerfSnapshot.h"
#include "platform/MachineSample.h"

namespace tarnel {

// Physical memory and page file, in use and in total, as whole MB (2^20 bytes, rounded down).
struct MemoryFigures {
    double physMemUsedMb = 0;
    double pageFileUsedMb = 0;
    double physMemTotalMb = 0;
    double pageFileTotalMb = 0;
};

// The page file is the commit limit, memory and swap together: what committed memory may grow
// to. All 0 when the sample holds no memory reading.
MemoryFigures memoryFiguresOf(const MachineSample& sample);

// Sets the processor, disk, paging and clock figures that the change from older to newer gives;
// a figure the two cannot give (a part missing from either, no time between them, no processor
// ticks) keeps its value. Counters that went backwards count as unchanged. Memory figures are
// left alone.
void deriveIntervalFigures(const MachineSample& older, const MachineSample& newer,
                           PerfSnapshot& snapshot);

}  // namespace tarnel
