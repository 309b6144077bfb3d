// The small queries of one process that the watch, the process list and Exit Process share. Each
// answers none when the process cannot be opened or the query fails, and allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Platform.h"

namespace tarnel {

// Rights of every query of a watched, listed or searched process.
inline constexpr std::uint32_t kQueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// The module token that names the executable without listing the modules first: on Linux each
// listing costs another read of the process's executable link.
inline constexpr HMODULE kExecutableModule = 0;

struct ProcessTimes {
    std::int64_t created = 0;  // 100-ns units since 1601, as the system gives it
    std::int64_t kernel = 0;   // 100-ns units, a negative reading read as 0
    std::int64_t user = 0;
};

// Each query goes through a handle the caller holds open with kQueryAccess, so that several
// queries of one process open it once. The times also answer through a handle opened with
// PROCESS_QUERY_LIMITED_INFORMATION alone.
std::optional<ProcessTimes> queryTimes(Platform& platform, const ProcessHandle& process);
std::optional<PROCESS_MEMORY_COUNTERS> queryMemory(Platform& platform,
                                                   const ProcessHandle& process);
std::optional<IO_COUNTERS> queryIo(Platform& platform, const ProcessHandle& process);

// The executable's base name written into baseName, cut to fit and ended by '\0'; none, with
// baseName empty, when the process cannot be opened, has no module or no name.
std::optional<std::string_view> queryBaseName(Platform& platform, const ProcessHandle& process,
                                              std::span<char> baseName);
// The executable's full path written into path, cut to fit and ended by '\0'; none, with path
// untouched, when the process cannot be opened, has no module or its path cannot be read.
std::optional<std::string_view> queryModulePath(Platform& platform, const ProcessHandle& process,
                                                std::span<char> path);

}  // namespace tarnel
