// The records and constants that the platform operations exchange. Each holds only the fields the
// program reads; the constants keep the values the program's logic was written against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnel {

// Room for the longest path the system gives, its '\0' included (PATH_MAX on Linux).
inline constexpr std::size_t kPathCapacity = 4096;

inline constexpr std::uint32_t PROCESS_VM_READ = 0x0010;
inline constexpr std::uint32_t PROCESS_QUERY_INFORMATION = 0x0400;

}  // namespace tarnel
