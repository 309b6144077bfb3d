// The machine figures of the latest refresh; every reader takes them from here.
#pragma once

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

}  // namespace tarnel
