// Records as the platform delivers them, for tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/MemoryRecords.h"

namespace tarnel::test {

inline MEMORY_BASIC_INFORMATION region(std::uint64_t base, std::uint64_t size, std::uint32_t state,
                                       std::uint32_t protect, std::uint32_t type) {
    MEMORY_BASIC_INFORMATION r;
    r.BaseAddress = base;
    r.AllocationBase = base;
    r.RegionSize = size;
    r.State = state;
    r.Protect = protect;
    r.Type = type;
    return r;
}

inline MODULEENTRY32 module(std::uint64_t base, std::uint64_t size, const char* name) {
    MODULEENTRY32 m;
    m.modBaseAddr = base;
    m.modBaseSize = size;
    std::strncpy(m.szModule, name, sizeof m.szModule - 1);
    return m;
}

inline HEAPLIST32 heap(std::uint64_t id) {
    HEAPLIST32 h;
    h.th32HeapID = id;
    return h;
}

inline HEAPENTRY32 heapEntry(std::uint64_t address, std::uint64_t size,
                             std::uint32_t flags = LF32_FIXED, std::uint32_t lockCount = 0) {
    HEAPENTRY32 e;
    e.dwAddress = address;
    e.dwBlockSize = size;
    e.dwFlags = flags;
    e.dwLockCount = lockCount;
    return e;
}

}  // namespace tarnel::test
