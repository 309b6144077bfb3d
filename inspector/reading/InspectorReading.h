// What the inspector reads from a process, as plain values: its mappings, modules and heaps, the
// blocks of one heap and the bytes of a dump. Only the platform is asked; the dialog shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "inspector/core/RegionTable.h"
#include "platform/Platform.h"

namespace tarnel {

// What became of the process that a list row named by its identifier and start time.
enum class ProcessCheck {
    Listed,    // it runs, and the opening's reference reads it
    NotFound,  // it has ended (reaped or not), or its identifier belongs to another process now
    Denied,    // it runs but may not be read
};

// Checks an opening for reading against the row's start time `created` (the start time the
// platform gives; 0 takes whichever process has the identifier). The reference pins the process,
// so a Listed answer vouches for what is read through it.
ProcessCheck checkListedProcess(Platform& platform, const ProcessOpening& opening,
                                std::int64_t created);

// Reads the process's mappings into walk and starts it from address 0; when they cannot be read
// the walk is only its closing row at 0.
void startRegionWalk(Platform& platform, const ProcessRef& process, RegionWalk& walk);

struct ProcessModulesAndHeaps {
    std::vector<Module> modules;
    std::vector<std::uint64_t> heaps;  // empty when none can be read
};

// The modules among the mappings read, the executable's first, and the heaps.
ProcessModulesAndHeaps readModulesAndHeaps(Platform& platform, const ProcessRef& process,
                                           std::span<const Mapping> mappings);

// Opens the process that the inspector shows, pid started at startTime, for one reading; an
// empty reference when it has ended or its identifier names another process now.
ProcessRef openShownProcess(Platform& platform, std::uint32_t pid, std::int64_t startTime);

struct HeapEntries {
    bool ownProcess = false;  // this program's own heaps are not walked while it runs
    std::vector<HeapBlock> entries;
};

// The heap's blocks from its first: the first always, then more while fewer than limit.
HeapEntries readHeapEntries(Platform& platform, std::uint32_t pid, std::int64_t startTime,
                            std::uint64_t heapId, std::size_t limit);

// Up to bytes.size() bytes from address, read through one reference; when none can be read and
// more than 8 were asked for, 8 fewer, since a block's last bytes may lie beyond what is readable.
// The number of bytes read: 0 when the process cannot be opened or nothing is readable.
std::size_t readDumpBytes(Platform& platform, std::uint32_t pid, std::int64_t startTime,
                          std::uint64_t address, std::span<std::uint8_t> bytes);

}  // namespace tarnel
