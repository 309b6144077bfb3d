/*
 * Thin wrappers over the platform's queries of one process. Each one checks the handle, makes one
 * platform call and turns a failure into none. Times are converted from FILETIME to 64-bit counts,
 * with negative kernel and user times clamped to 0. The two name queries write into the caller's
 * buffer and return a view of it.
 */
#include "engine/process/ProcessQueries.h"

#include <algorithm>
#include <array>

namespace tarnel {
namespace {

std::int64_t nonNegative(const FILETIME& t) {
    // A reading of -5 becomes 0; the creation time is passed through unclamped.
    return std::max<std::int64_t>(fileTimeToInt64(t), 0);
}

std::uint32_t capacity(std::span<char> buffer) {
    // The buffer size, given as the 32-bit count the platform calls take.
    return static_cast<std::uint32_t>(buffer.size());
}

}  // namespace

std::optional<ProcessTimes> queryTimes(Platform& platform, const ProcessHandle& process) {
    FILETIME creation, exit, kernel, user;
    if (!process || !platform.GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
        return std::nullopt;
    }
    return ProcessTimes{fileTimeToInt64(creation), nonNegative(kernel), nonNegative(user)};
}

std::optional<PROCESS_MEMORY_COUNTERS> queryMemory(Platform& platform,
                                                   const ProcessHandle& process) {
    PROCESS_MEMORY_COUNTERS memory;
    if (!process || !platform.GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        return std::nullopt;
    }
    return memory;
}

std::optional<IO_COUNTERS> queryIo(Platform& platform, const ProcessHandle& process) {
    IO_COUNTERS io;
    if (!process || !platform.GetProcessIoCounters(process, &io)) {
        return std::nullopt;
    }
    return io;
}

std::optional<std::string_view> queryBaseName(Platform& platform, const ProcessHandle& process,
                                              std::span<char> baseName) {
    if (baseName.empty()) {
        return std::nullopt;
    }
    // Cleared first, so baseName reads empty on every failure path that follows.
    baseName[0] = '\0';
    if (!process || platform.GetModuleBaseNameA(process, kExecutableModule, baseName.data(),
                                                capacity(baseName)) == 0) {
        // Cleared again, because a failed call may have written part of a name.
        baseName[0] = '\0';
        return std::nullopt;
    }
    // The view runs to the first '\0' that the call left in baseName.
    return std::string_view(baseName.data());
}

std::optional<std::string_view> queryModulePath(Platform& platform, const ProcessHandle& process,
                                                std::span<char> path) {
    if (path.empty() || !process) {
        return std::nullopt;
    }
    // Read aside, so that a failed reading cannot leave part of a path behind.
    std::array<char, kPathCapacity> read;
    const std::uint32_t length =
        platform.GetModuleFileNameExA(process, kExecutableModule, read.data(), capacity(read));
    // On failure the caller's path has not been written to.
    if (length == 0) {
        return std::nullopt;
    }
    // One byte is kept for '\0': a length of 300 copied into a 256-byte path keeps 255 bytes.
    const std::size_t kept = std::min<std::size_t>(length, path.size() - 1);
    std::copy_n(read.data(), kept, path.data());
    path[kept] = '\0';
    return std::string_view(path.data(), kept);
}

}  // namespace tarnel
