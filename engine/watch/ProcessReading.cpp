#include "engine/watch/ProcessReading.h"

#include <algorithm>

#include "engine/watch/ModuleQuery.h"

namespace tarnel {
namespace {

constexpr auto kNameSize =
    static_cast<std::uint32_t>(std::tuple_size_v<decltype(ModuleNames::path)>);

// The path changes only with a living reading, so that after the target ends it still names it.
void readNames(Platform& platform, std::uint32_t pid, ModuleNames& names) {
    names.baseName[0] = '\0';
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    if (!process) {
        return;
    }
    const auto module = firstModule(platform, process);
    if (!module ||
        platform.GetModuleBaseNameA(process, *module, names.baseName.data(), kNameSize) == 0) {
        names.baseName[0] = '\0';
        return;
    }
    if (platform.GetModuleFileNameExA(process, *module, names.path.data(), kNameSize) == 0) {
        names.path[0] = '\0';
    }
}

std::int64_t nonNegative(const FILETIME& t) {
    return std::max<std::int64_t>(fileTimeToInt64(t), 0);
}

void readTimes(Platform& platform, std::uint32_t pid, ProcessSample& sample) {
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    FILETIME creation, exit, kernel, user;
    if (process && platform.GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
        sample.kernelTime = nonNegative(kernel);
        sample.userTime = nonNegative(user);
    }
}

void readIo(Platform& platform, std::uint32_t pid, ProcessSample& sample) {
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    IO_COUNTERS io;
    if (process && platform.GetProcessIoCounters(process, &io)) {
        sample.readBytes = static_cast<std::int64_t>(io.ReadTransferCount);
        sample.writeBytes = static_cast<std::int64_t>(io.WriteTransferCount);
        sample.otherBytes = static_cast<std::int64_t>(io.OtherTransferCount);
    }
}

void readMemory(Platform& platform, std::uint32_t pid, ProcessSample& sample) {
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    PROCESS_MEMORY_COUNTERS memory;
    if (process && platform.GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        sample.workingSet = static_cast<std::int64_t>(memory.WorkingSetSize);
        sample.peakWorkingSet = static_cast<std::int64_t>(memory.PeakWorkingSetSize);
        sample.pagefileUsage = static_cast<std::int64_t>(memory.PagefileUsage);
        sample.peakPagefileUsage = static_cast<std::int64_t>(memory.PeakPagefileUsage);
    }
}

}  // namespace

bool readProcessSample(Platform& platform, std::uint32_t pid, ModuleNames& names,
                       ProcessSample& sample) {
    readNames(platform, pid, names);
    if (names.baseName[0] == '\0') {
        return false;
    }
    readTimes(platform, pid, sample);
    readIo(platform, pid, sample);
    readMemory(platform, pid, sample);
    return true;
}

}  // namespace tarnel
