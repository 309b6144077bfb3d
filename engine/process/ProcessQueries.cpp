#include "engine/process/ProcessQueries.h"

#include <algorithm>
#include <array>

namespace tarnel {
namespace {

std::int64_t nonNegative(const FILETIME& t) {
    return std::max<std::int64_t>(fileTimeToInt64(t), 0);
}

std::uint32_t capacity(std::span<char> buffer) {
    return static_cast<std::uint32_t>(buffer.size());
}

}  // namespace

std::optional<HMODULE> firstModule(Platform& platform, const ProcessHandle& process) {
    std::array<HMODULE, 1000> modules{};  // 8000 bytes
    std::uint32_t needed = 0;
    if (!platform.EnumProcessModules(process, modules.data(), sizeof modules, &needed) ||
        needed < sizeof(HMODULE)) {
        return std::nullopt;
    }
    return modules[0];
}

std::optional<ProcessTimes> queryTimes(Platform& platform, const ProcessHandle& process) {
    FILETIME creation, exit, kernel, user;
    if (!process || !platform.GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
        return std::nullopt;
    }
    return ProcessTimes{fileTimeToInt64(creation), nonNegative(kernel), nonNegative(user)};
}

std::optional<ProcessTimes> queryTimes(Platform& platform, std::uint32_t pid) {
    return queryTimes(platform, platform.OpenProcess(kQueryAccess, pid));
}

std::optional<PROCESS_MEMORY_COUNTERS> queryMemory(Platform& platform,
                                                   const ProcessHandle& process) {
    PROCESS_MEMORY_COUNTERS memory;
    if (!process || !platform.GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        return std::nullopt;
    }
    return memory;
}

std::optional<PROCESS_MEMORY_COUNTERS> queryMemory(Platform& platform, std::uint32_t pid) {
    return queryMemory(platform, platform.OpenProcess(kQueryAccess, pid));
}

std::optional<IO_COUNTERS> queryIo(Platform& platform, const ProcessHandle& process) {
    IO_COUNTERS io;
    if (!process || !platform.GetProcessIoCounters(process, &io)) {
        return std::nullopt;
    }
    return io;
}

std::optional<IO_COUNTERS> queryIo(Platform& platform, std::uint32_t pid) {
    return queryIo(platform, platform.OpenProcess(kQueryAccess, pid));
}

std::optional<std::string_view> queryModuleNames(Platform& platform, const ProcessHandle& process,
                                                 std::span<char> baseName, std::span<char> path) {
    if (baseName.empty()) {
        return std::nullopt;
    }
    baseName[0] = '\0';
    if (!process) {
        return std::nullopt;
    }
    const auto module = firstModule(platform, process);
    if (!module ||
        platform.GetModuleBaseNameA(process, *module, baseName.data(), capacity(baseName)) == 0) {
        baseName[0] = '\0';
        return std::nullopt;
    }
    if (!path.empty() &&
        platform.GetModuleFileNameExA(process, *module, path.data(), capacity(path)) == 0) {
        path[0] = '\0';
    }
    return std::string_view(baseName.data());
}

std::optional<std::string_view> queryModuleNames(Platform& platform, std::uint32_t pid,
                                                 std::span<char> baseName, std::span<char> path) {
    return queryModuleNames(platform, platform.OpenProcess(kQueryAccess, pid), baseName, path);
}

}  // namespace tarnel
