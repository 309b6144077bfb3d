// What the inspector reads from a process, as plain rows: its regions, modules and heaps, the
// entries of one heap and the bytes of a dump. Only the platform is asked; the dialog shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/MemoryRecords.h"
#include "platform/Platform.h"

namespace tarnel {

// What became of the process that a list row named by its identifier and start time.
enum class ProcessCheck {
    Listed,    // it runs, and `process` reads it
    NotFound,  // it has ended (reaped or not), or its identifier belongs to another process now
    Denied,    // it runs but may not be read
};

// Checks `process`, opened for reading under pid (or not opened), against the row's start time
// `created` (the start time the platform gives; 0 takes whichever process has the identifier).
// Asked after the reading, through the handle that pins the process, a Listed answer vouches for
// everything read through it: the process was the listed one and ran all along.
ProcessCheck checkListedProcess(Platform& platform, const ProcessHandle& process, std::uint32_t pid,
                                std::int64_t created);

struct RegionWalk {
    std::vector<MEMORY_BASIC_INFORMATION> regions;  // in walk order, from address 0
    bool ended = false;
    // The walk ended on a query that failed at stopAddress, rather than by reaching the top of
    // the address space or a region that did not lead past the address queried.
    bool failed = false;
    std::uint64_t stopAddress = 0;
    std::uint64_t next = 0;  // the address the walk goes on from
};

// Goes on with `walk`, one region after the other from address 0, for up to `most` more regions,
// appended to walk.regions, so that a big address space can be walked in pieces with other work
// between them. A region that does not end past the address queried (past the top the end wraps
// to 0) ends the walk, which would otherwise ask for it forever.
void walkRegions(Platform& platform, const ProcessHandle& process, RegionWalk& walk,
                 std::size_t most);

struct ProcessModulesAndHeaps {
    std::vector<MODULEENTRY32> modules;
    std::vector<HEAPLIST32> heaps;
};

// Both lists from one snapshot; empty when it cannot be taken.
ProcessModulesAndHeaps readModulesAndHeaps(Platform& platform, std::uint32_t pid);

struct HeapEntries {
    bool ownProcess = false;  // this program's own heaps are not walked while it runs
    std::vector<HEAPENTRY32> entries;
};

// The heap's entries from its first: the first always, then more while fewer than limit.
HeapEntries readHeapEntries(Platform& platform, std::uint32_t pid, std::uint64_t heapId,
                            std::size_t limit);

// Up to bytes.size() bytes from address, read through one open; when none can be read and more
// than 8 were asked for, 8 fewer, since a block's last bytes may lie beyond what is readable.
// The number of bytes read: 0 when the process cannot be opened or nothing is readable.
std::size_t readDumpBytes(Platform& platform, std::uint32_t pid, std::uint64_t address,
                          std::span<std::uint8_t> bytes);

}  // namespace tarnel
