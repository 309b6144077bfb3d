// The machine figures of the latest refresh, which every reader takes from the snapshot, and
// their derivation from two machine samples; pure.
#pragma once

#include "platform/MachineSample.h"

namespace tarnel {

struct PerfSnapshot {
    double cpuTime = 0;           // percent, 0..100
    double cpuNonPrivileged = 0;  // percent, 0..100
    double counterClockGhz = 0;
    double diskIdle = 0;       // percent, at most 100
    double diskReadRate = 0;   // bytes per second
    double diskWriteRate = 0;  // bytes per second
    double physMemUsedMb = 0;  // MB of 2^20 bytes
    double pageFileUsedMb = 0;
    double pagesInRate = 0;  // pages per second
    double pagesOutRate = 0;
};

// cpuTime and cpuNonPrivileged each truncated, then subtracted.
inline double privilegedShare(const PerfSnapshot& s) {
    return static_cast<double>(static_cast<int>(s.cpuTime) - static_cast<int>(s.cpuNonPrivileged));
}

inline double diskActive(const PerfSnapshot& s) {
    return 100.0 - s.diskIdle;
}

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
