// A watch record with every field set, each to a value its format shows apart from the others:
// negatives, thousands, more than 32 bits, fractions that round.
#pragma once

#include "engine/watch/SampleRecord.h"

namespace tarnel::test {

inline SampleRecord filledRecord() {
    SampleRecord r;
    r.time = 1772841902;  // 2026/03/07 00:05:02 UTC
    r.cpuKernel = 12;
    r.cpuUser = 30;
    r.cpuKernelSeconds = 1.25;
    r.cpuUserSeconds = 3.5004;
    r.memUsage = 1234567;
    r.memPeak = 2000000;
    r.memDeltaUsage = -4096;
    r.memDeltaPeak = 0;
    r.pageFileUsage = 999;
    r.pageFilePeak = 1000;
    r.pageFileDeltaUsage = -123456;
    r.pageFileDeltaPeak = 12;
    r.ioRead = 5000000000;
    r.ioWrite = 7;
    r.ioOther = 123456789;
    r.ioDeltaRead = 100;
    r.ioDeltaWrite = -1;
    r.ioDeltaOther = 1000000;
    r.perfCpu = 37.9;
    r.perfCpuKernel = 15;
    r.perfDiskRead = 1572864;
    r.perfDiskWrite = 524288;
    r.perfDiskActive = 103;
    r.perfPhysMem = 3071;
    r.perfPageFile = 11264.9;
    r.perfPagesIn = 12.5;
    r.perfPagesOut = 2.0 / 3;
    return r;
}

}  // namespace tarnel::test
