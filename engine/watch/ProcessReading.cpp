#include "engine/watch/ProcessReading.h"

#include <algorithm>
#include <array>

namespace tarnel {
namespace {

bool isTheProcess(const ProcessRef& ref, const ProcessIdentity& process) {
    return ref.reads() && ref.pid() == process.pid &&
           (process.created == 0 || ref.startTime() == process.created);
}

}  // namespace

bool readProcessSample(Platform& platform, ProcessIdentity& process, ProcessRef& kept,
                       ModulePath& module, ProcessSample& sample) {
    const bool reused = isTheProcess(kept, process);
    if (!reused) {
        kept = platform.openProcess(process.pid, ProcessUse::Read).process;
        if (!isTheProcess(kept, process)) {
            kept.close();
            return false;
        }
    }
    const ProcessRef& ref = kept;
    // Read aside: the path changes only with a living reading, so that after the target ends it
    // still names it.
    std::array<char, kPathCapacity> path;
    ProcessFigures figures;
    const ProcessSampleParts parts = platform.sampleProcess(ref, figures, path);
    if (!parts.exePath) {
        kept.close();
        // A reference from an earlier cycle may hold a process that ended while another took its
        // number, which a reading of an unknown start time accepts: one fresh open decides.
        return reused && readProcessSample(platform, process, kept, module, sample);
    }
    const std::size_t length = std::min(parts.exePath->size(), module.path.size() - 1);
    std::copy_n(parts.exePath->data(), length, module.path.data());
    module.path[length] = '\0';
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

std::int32_t findProcessByFile(Platform& platform, std::string_view path,
                               std::vector<std::uint32_t>& ids) {
    if (!platform.processIds(ids)) {
        return -1;
    }
    std::array<char, kPathCapacity> exePath;
    for (const std::uint32_t pid : ids) {
        const ProcessOpening opening = platform.openProcess(pid, ProcessUse::Read);
        // A path that could not be read matches nothing, not even an empty one.
        const auto found = platform.executablePath(opening.process, exePath);
        if (found && *found == path) {
            return static_cast<std::int32_t>(pid);
        }
    }
    return -1;
}

}  // namespace tarnel
