// What one watch cycle reads of its target, and the entry it adds to the history: plain values,
// copied whole.
#pragma once

#include <cstdint>

namespace tarnel {

// One reading of the watched process.
struct ProcessSample {
    std::int64_t kernelTime = 0;  // 100-ns units, never negative
    std::int64_t userTime = 0;
    std::int64_t workingSet = 0;  // bytes
    std::int64_t peakWorkingSet = 0;
    std::int64_t pagefileUsage = 0;
    std::int64_t peakPagefileUsage = 0;
    std::int64_t readBytes = 0;
    std::int64_t writeBytes = 0;
    std::int64_t otherBytes = 0;
};

// The entry one watch cycle adds to the history.
struct SampleRecord {
    std::int64_t time = 0;       // seconds since 1970-01-01 00:00 UTC
    std::int32_t cpuKernel = 0;  // percent, 0..100
    std::int32_t cpuUser = 0;
    double cpuKernelSeconds = 0;
    double cpuUserSeconds = 0;
    double perfCpu = 0;
    double perfCpuKernel = 0;
    double perfDiskRead = 0;
    double perfDiskWrite = 0;
    double perfDiskActive = 0;
    double perfPhysMem = 0;
    double perfPageFile = 0;
    double perfPagesIn = 0;
    double perfPagesOut = 0;
    std::int64_t memUsage = 0;
    std::int64_t memPeak = 0;
    std::int64_t memDeltaUsage = 0;
    std::int64_t memDeltaPeak = 0;
    std::int64_t pageFileUsage = 0;
    std::int64_t pageFilePeak = 0;
    std::int64_t pageFileDeltaUsage = 0;
    std::int64_t pageFileDeltaPeak = 0;
    std::int64_t ioRead = 0;
    std::int64_t ioWrite = 0;
    std::int64_t ioOther = 0;
    std::int64_t ioDeltaRead = 0;
    std::int64_t ioDeltaWrite = 0;
    std::int64_t ioDeltaOther = 0;
    // The processes of a watched tree at this cycle; 0 when one process is watched.
    std::int32_t processCount = 0;
};

}  // namespace tarnel
