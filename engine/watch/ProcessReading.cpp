#include "engine/watch/ProcessReading.h"

#include <algorithm>

namespace tarnel {
namespace {

// The platform counts processor time in nanoseconds, the watch in 100-ns units.
std::int64_t hundredNs(std::uint64_t ns) {
    return static_cast<std::int64_t>(ns / 100);
}

}  // namespace

bool readProcessSample(Platform& platform, ProcessIdentity& process, ModulePath& module,
                       ProcessSample& sample) {
    const ProcessOpening opening = platform.openProcess(process.pid, ProcessUse::Read);
    const ProcessRef& ref = opening.process;
    if (!ref || (process.created != 0 && ref.startTime() != process.created)) {
        return false;
    }
    // Read aside: the path changes only with a living reading, so that after the target ends it
    // still names it.
    std::array<char, kPathCapacity> path;
    ProcessFigures figures;
    const ProcessSampleParts parts = platform.sampleProcess(ref, figures, path);
    if (!parts.exePath) {
        return false;
    }
    const std::size_t kept = std::min(parts.exePath->size(), module.path.size() - 1);
    std::copy_n(parts.exePath->data(), kept, module.path.data());
    module.path[kept] = '\0';
    if (process.created == 0) {
        process.created = ref.startTime();
    }
    if (parts.times) {
        sample.kernelTime = hundredNs(figures.kernelNs);
        sample.userTime = hundredNs(figures.userNs);
    }
    if (parts.io) {
        sample.readBytes = static_cast<std::int64_t>(figures.readBytes);
        sample.writeBytes = static_cast<std::int64_t>(figures.writeBytes);
    }
    if (parts.memory) {
        sample.workingSet = static_cast<std::int64_t>(figures.resident);
        sample.peakWorkingSet = static_cast<std::int64_t>(figures.residentPeak);
        sample.pagefileUsage = static_cast<std::int64_t>(figures.privateBytes);
        sample.peakPagefileUsage = static_cast<std::int64_t>(figures.privatePeak);
    }
    return true;
}

}  // namespace tarnel
