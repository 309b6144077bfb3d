#include "engine/watch/ProcessReading.h"

#include "engine/process/ProcessQueries.h"

namespace tarnel {

bool readProcessSample(Platform& platform, std::uint32_t pid, ModuleNames& names,
                       ProcessSample& sample) {
    // The path changes only with a living reading, so that after the target ends it still names
    // it.
    // One handle for the whole sample: every open costs a check of the process on Linux.
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    if (!queryModuleNames(platform, process, names.baseName, names.path)) {
        return false;
    }
    if (const auto times = queryTimes(platform, process)) {
        sample.kernelTime = times->kernel;
        sample.userTime = times->user;
    }
    if (const auto io = queryIo(platform, process)) {
        sample.readBytes = static_cast<std::int64_t>(io->ReadTransferCount);
        sample.writeBytes = static_cast<std::int64_t>(io->WriteTransferCount);
        sample.otherBytes = static_cast<std::int64_t>(io->OtherTransferCount);
    }
    if (const auto memory = queryMemory(platform, process)) {
        sample.workingSet = static_cast<std::int64_t>(memory->WorkingSetSize);
        sample.peakWorkingSet = static_cast<std::int64_t>(memory->PeakWorkingSetSize);
        sample.pagefileUsage = static_cast<std::int64_t>(memory->PagefileUsage);
        sample.peakPagefileUsage = static_cast<std::int64_t>(memory->PeakPagefileUsage);
    }
    return true;
}

}  // namespace tarnel
