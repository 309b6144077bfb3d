// The records and constants that the platform operations exchange. Each holds only the fields the
// program reads; the constants keep the values the program's logic was written against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnel {

using HMODULE = std::uint64_t;  // opaque module token; 0 is none

// Room for the longest path the system gives, its '\0' included (PATH_MAX on Linux).
inline constexpr std::size_t kPathCapacity = 4096;

inline constexpr std::uint32_t PROCESS_TERMINATE = 0x0001;
inline constexpr std::uint32_t PROCESS_VM_READ = 0x0010;
inline constexpr std::uint32_t PROCESS_QUERY_INFORMATION = 0x0400;
// Times alone: no right to read the process's memory or files is needed for them.
inline constexpr std::uint32_t PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

// 64-bit count of 100-ns units, delivered as two halves.
struct FILETIME {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

inline std::int64_t fileTimeToInt64(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                     t.dwLowDateTime);
}

inline FILETIME int64ToFileTime(std::uint64_t v) {
    return FILETIME{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
}

struct IO_COUNTERS {
    std::uint64_t ReadOperationCount = 0;
    std::uint64_t WriteOperationCount = 0;
    std::uint64_t OtherOperationCount = 0;
    std::uint64_t ReadTransferCount = 0;
    std::uint64_t WriteTransferCount = 0;
    std::uint64_t OtherTransferCount = 0;
};

struct PROCESS_MEMORY_COUNTERS {
    std::uint32_t cb = sizeof(PROCESS_MEMORY_COUNTERS);
    std::uint64_t WorkingSetSize = 0;
    std::uint64_t PeakWorkingSetSize = 0;
    std::uint64_t PagefileUsage = 0;
    std::uint64_t PeakPagefileUsage = 0;
};

}  // namespace tarnel
