#include "inspector/reading/InspectorReading.h"

#include <array>
#include <optional>

namespace tarnel {
namespace {

constexpr std::size_t kRetryShortfall = 8;

}  // namespace

ProcessCheck checkListedProcess(Platform& platform, const ProcessHandle& process, std::uint32_t pid,
                                std::int64_t created) {
    const auto listed = [created](std::optional<std::int64_t> start) {
        return start && (created == 0 || *start == created);
    };
    // A refused opening still tells a process that runs from one that is gone by its start time.
    const ProcessOpening opening = platform.openProcess(pid, ProcessUse::Read);
    if (!process || !opening.process) {
        return listed(opening.startTime) ? ProcessCheck::Denied : ProcessCheck::NotFound;
    }
    // An ended process that is not yet reaped keeps its identifier and start time, but no longer
    // has the executable that every listed process has.
    std::array<char, kPathCapacity> path;
    const bool hasExecutable = platform.executablePath(opening.process, path).has_value();
    return listed(opening.process.startTime()) && hasExecutable ? ProcessCheck::Listed
                                                                : ProcessCheck::NotFound;
}

void walkRegions(Platform& platform, const ProcessHandle& process, RegionWalk& walk,
                 std::size_t most) {
    MEMORY_BASIC_INFORMATION region;
    for (std::size_t n = 0; n < most && !walk.ended; ++n) {
        if (platform.VirtualQueryEx(process, walk.next, &region, sizeof region) == 0) {
            walk.ended = true;
            walk.failed = true;
            walk.stopAddress = walk.next;
            return;
        }
        walk.regions.push_back(region);
        const std::uint64_t next = region.BaseAddress + region.RegionSize;
        walk.ended = next <= walk.next;
        walk.next = next;
    }
}

ProcessModulesAndHeaps readModulesAndHeaps(Platform& platform, std::uint32_t pid) {
    ProcessModulesAndHeaps lists;
    ToolhelpSnapshot snapshot = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
    if (!snapshot) {
        return lists;
    }
    MODULEENTRY32 module;
    for (bool more = platform.Module32First(snapshot, &module); more;
         more = platform.Module32Next(snapshot, &module)) {
        lists.modules.push_back(module);
    }
    HEAPLIST32 heap;
    for (bool more = platform.Heap32ListFirst(snapshot, &heap); more;
         more = platform.Heap32ListNext(snapshot, &heap)) {
        lists.heaps.push_back(heap);
    }
    return lists;
}

HeapEntries readHeapEntries(Platform& platform, std::uint32_t pid, std::uint64_t heapId,
                            std::size_t limit) {
    HeapEntries read;
    if (pid == platform.ownProcessId()) {
        read.ownProcess = true;
        return read;
    }
    HEAPENTRY32 entry;
    if (!platform.Heap32First(&entry, pid, heapId)) {
        return read;
    }
    do {
        read.entries.push_back(entry);
    } while (read.entries.size() < limit && platform.Heap32Next(&entry));
    return read;
}

std::size_t readDumpBytes(Platform& platform, std::uint32_t pid, std::uint64_t address,
                          std::span<std::uint8_t> bytes) {
    const ProcessHandle process =
        platform.OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, pid);
    if (!process) {
        return 0;
    }
    std::size_t n = 0;
    platform.ReadProcessMemory(process, address, bytes.data(), bytes.size(), &n);
    if (n == 0 && bytes.size() > kRetryShortfall) {
        platform.ReadProcessMemory(process, address, bytes.data(), bytes.size() - kRetryShortfall,
                                   &n);
    }
    return n;
}

}  // namespace tarnel
