#include "engine/watch/UsageArithmetic.h"

#include <algorithm>

namespace tarnel {
namespace {

// Integer arithmetic truncating toward zero, clamped to 0..100.
std::int32_t cyclePercent(std::int64_t now, std::int64_t previous, std::int64_t cycleMs,
                          std::uint32_t processorCount) {
    if (cycleMs < 1) {
        return 0;
    }
    // A machine always has a processor; a count of 0 would divide by zero.
    const std::int64_t perProcessor = (now - previous) / std::int64_t{std::max(processorCount, 1U)};
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(perProcessor / (cycleMs * 100), 0, 100));
}

// Processor times are in 100-ns units; the figure is titled in seconds, so it is seconds at every
// cycle, not a count of cycles.
double secondsSince(std::int64_t now, std::int64_t baseline) {
    return static_cast<double>(now - baseline) / 10000000.0;
}

// Counters read as unsigned may exceed the signed range; the difference wraps as the machine's
// arithmetic does instead of overflowing.
std::int64_t delta(std::int64_t now, std::int64_t baseline) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) -
                                     static_cast<std::uint64_t>(baseline));
}

}  // namespace

SampleRecord buildSampleRecord(const ProcessSample& current, const ProcessSample& baseline,
                               PreviousTimes previous, std::int64_t cycleMs,
                               std::uint32_t processorCount, const PerfSnapshot& machine,
                               std::int64_t calendarTime) {
    SampleRecord r;
    r.time = calendarTime;
    r.cpuKernel = cyclePercent(current.kernelTime, previous.kernelTime, cycleMs, processorCount);
    r.cpuUser = cyclePercent(current.userTime, previous.userTime, cycleMs, processorCount);
    r.cpuKernelSeconds = secondsSince(current.kernelTime, baseline.kernelTime);
    r.cpuUserSeconds = secondsSince(current.userTime, baseline.userTime);
    r.perfCpu = machine.cpuTime;
    r.perfCpuKernel = privilegedShare(machine);
    r.perfDiskRead = machine.diskReadRate;
    r.perfDiskWrite = machine.diskWriteRate;
    r.perfDiskActive = diskActive(machine);
    r.perfPhysMem = machine.physMemUsedMb;
    r.perfPageFile = machine.pageFileUsedMb;
    r.perfPagesIn = machine.pagesInRate;
    r.perfPagesOut = machine.pagesOutRate;
    r.memUsage = current.workingSet;
    r.memPeak = current.peakWorkingSet;
    r.memDeltaUsage = delta(current.workingSet, baseline.workingSet);
    r.memDeltaPeak = delta(current.peakWorkingSet, baseline.peakWorkingSet);
    r.pageFileUsage = current.pagefileUsage;
    r.pageFilePeak = current.peakPagefileUsage;
    r.pageFileDeltaUsage = delta(current.pagefileUsage, baseline.pagefileUsage);
    r.pageFileDeltaPeak = delta(current.peakPagefileUsage, baseline.peakPagefileUsage);
    r.ioRead = current.readBytes;
    r.ioWrite = current.writeBytes;
    r.ioOther = current.otherBytes;
    r.ioDeltaRead = delta(current.readBytes, baseline.readBytes);
    r.ioDeltaWrite = delta(current.writeBytes, baseline.writeBytes);
    r.ioDeltaOther = delta(current.otherBytes, baseline.otherBytes);
    return r;
}

}  // namespace tarnel
