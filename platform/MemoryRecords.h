// Records and constants of the address-space inspection: regions, modules, heaps.
#pragma once

#include <cstdint>

namespace tarnel {

// Each value is a single distinct bit, so a caller can test one with & against a field that holds
// several.
inline constexpr std::uint32_t MEM_COMMIT = 0x1000;
inline constexpr std::uint32_t MEM_RESERVE = 0x2000;
inline constexpr std::uint32_t MEM_FREE = 0x10000;
inline constexpr std::uint32_t MEM_PRIVATE = 0x20000;
inline constexpr std::uint32_t MEM_MAPPED = 0x40000;
inline constexpr std::uint32_t MEM_IMAGE = 0x1000000;

// Protection values, each a distinct bit; PAGE_GUARD, at 0x100, lies above all eight others, so a
// mask of 0xFF still recovers the protection it is or-ed onto.
inline constexpr std::uint32_t PAGE_NOACCESS = 0x01;
inline constexpr std::uint32_t PAGE_READONLY = 0x02;
inline constexpr std::uint32_t PAGE_READWRITE = 0x04;
inline constexpr std::uint32_t PAGE_WRITECOPY = 0x08;
inline constexpr std::uint32_t PAGE_EXECUTE = 0x10;
inline constexpr std::uint32_t PAGE_EXECUTE_READ = 0x20;
inline constexpr std::uint32_t PAGE_EXECUTE_READWRITE = 0x40;
inline constexpr std::uint32_t PAGE_EXECUTE_WRITECOPY = 0x80;
inline constexpr std::uint32_t PAGE_GUARD = 0x100;

// Heap entry flags, also distinct bits.
inline constexpr std::uint32_t LF32_FIXED = 1;
inline constexpr std::uint32_t LF32_FREE = 2;
inline constexpr std::uint32_t LF32_MOVEABLE = 4;

// Addresses and sizes are 64 bits wide whatever the program's own pointer size.
struct MEMORY_BASIC_INFORMATION {
    std::uint64_t BaseAddress = 0;
    std::uint64_t AllocationBase = 0;
    std::uint32_t AllocationProtect = 0;
    std::uint64_t RegionSize = 0;
    std::uint32_t State = 0;
    std::uint32_t Protect = 0;
    std::uint32_t Type = 0;
};

struct MODULEENTRY32 {
    // dwSize starts as the record's own size, as in every record here.
    std::uint32_t dwSize = sizeof(MODULEENTRY32);
    std::uint32_t th32ProcessID = 0;
    std::uint64_t modBaseAddr = 0;
    std::uint64_t modBaseSize = 0;
    char szModule[256] = {};
    char szExePath[4096] = {};  // room for any Linux path (PATH_MAX)
};

struct HEAPLIST32 {
    std::uint32_t dwSize = sizeof(HEAPLIST32);
    std::uint32_t th32ProcessID = 0;
    std::uint64_t th32HeapID = 0;
    std::uint32_t dwFlags = 0;
};

// HeapWalkPlace::deliver writes th32ProcessID and th32HeapID and remembers dwAddress; continuedBy
// checks all three, so an entry keeps a walk going only while it is the one delivered last.
struct HEAPENTRY32 {
    std::uint32_t dwSize = sizeof(HEAPENTRY32);
    std::uint64_t hHandle = 0;
    std::uint64_t dwAddress = 0;
    std::uint64_t dwBlockSize = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwLockCount = 0;
    std::uint32_t th32ProcessID = 0;
    std::uint64_t th32HeapID = 0;
};

}  // namespace tarnel
