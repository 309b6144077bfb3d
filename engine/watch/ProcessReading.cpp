#include "engine/watch/ProcessReading.h"

#include "engine/process/ProcessQueries.h"

namespace tarnel {

bool readProcessSample(Platform& platform, ProcessIdentity& process, ModulePath& module,
                       ProcessSample& sample) {
    // One handle for the whole sample: every open costs a check of the process on Linux, and the
    // handle keeps every answer to the one process whose start time was checked.
    const ProcessHandle handle = platform.OpenProcess(kQueryAccess, process.pid);
    const std::optional<ProcessTimes> times = queryTimes(platform, handle);
    if (times && process.created != 0 && times->created != process.created) {
        return false;
    }
    // The path changes only with a living reading, so that after the target ends it still names
    // it.
    if (!queryModulePath(platform, handle, module.path)) {
        return false;
    }
    if (times) {
        sample.kernelTime = times->kernel;
        sample.userTime = times->user;
        if (process.created == 0) {
            process.created = times->created;
        }
    }
    if (const auto io = queryIo(platform, handle)) {
        sample.readBytes = static_cast<std::int64_t>(io->ReadTransferCount);
        sample.writeBytes = static_cast<std::int64_t>(io->WriteTransferCount);
        sample.otherBytes = static_cast<std::int64_t>(io->OtherTransferCount);
    }
    if (const auto memory = queryMemory(platform, handle)) {
        sample.workingSet = static_cast<std::int64_t>(memory->WorkingSetSize);
        sample.peakWorkingSet = static_cast<std::int64_t>(memory->PeakWorkingSetSize);
        sample.pagefileUsage = static_cast<std::int64_t>(memory->PagefileUsage);
        sample.peakPagefileUsage = static_cast<std::int64_t>(memory->PeakPagefileUsage);
    }
    return true;
}

}  // namespace tarnel
