/*
 * Reads what the virtual-memory inspector shows through Platform calls, tying each read to a
 * process's start time so that a process that took over the identifier is not read in place of the
 * one shown. checkListedProcess decides whether an opening is the listed process, startRegionWalk
 * reads the mappings that readModulesAndHeaps then turns into modules, and heap entries and dump
 * bytes each reopen the process and read nothing when the start time no longer matches.
 */
#include "inspector/reading/InspectorReading.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tarnel {
namespace {

// When a full read yields nothing, it is tried once more this many bytes shorter; for example 100
// bytes are retried as 92, and spans of 8 bytes or fewer are not retried.
constexpr std::size_t kRetryShortfall = 8;

}  // namespace

ProcessCheck checkListedProcess(Platform& platform, const ProcessOpening& opening,
                                std::int64_t created) {
    const auto listed = [created](std::optional<std::int64_t> start) {
        // created 0 accepts any start time that could be read; a start time that could not be read
        // is never listed.
        return start && (created == 0 || *start == created);
    };
    // A refused opening still tells a process that runs from one that is gone by its start time.
    if (!opening.process) {
        // Denied only when the start time still matches; a missing or different one means the
        // listed process is gone.
        return listed(opening.startTime) ? ProcessCheck::Denied : ProcessCheck::NotFound;
    }
    // An ended process that is not yet reaped keeps its identifier and start time, but no longer
    // has the executable that every listed process has.
    std::array<char, kPathCapacity> path;
    const bool hasExecutable = platform.executablePath(opening.process, path).has_value();
    return listed(opening.process.startTime()) && hasExecutable ? ProcessCheck::Listed
                                                                : ProcessCheck::NotFound;
}

void startRegionWalk(Platform& platform, const ProcessRef& process, RegionWalk& walk) {
    // The mappings are read in place into the walk; when the read fails, the walk restarts with
    // top 0, the address its closing row then carries.
    walk.restart(platform.readMappings(process, walk.mappings) ? platform.userSpaceTop() : 0);
}

ProcessModulesAndHeaps readModulesAndHeaps(Platform& platform, const ProcessRef& process,
                                           std::span<const Mapping> mappings) {
    ProcessModulesAndHeaps lists;
    std::array<char, kPathCapacity> path;
    const auto exePath = platform.executablePath(process, path);
    lists.modules = listModules(mappings, exePath.value_or(std::string_view()));
    platform.readHeaps(process, lists.heaps);
    return lists;
}

ProcessRef openShownProcess(Platform& platform, std::uint32_t pid, std::int64_t startTime) {
    ProcessRef process = platform.openProcess(pid, ProcessUse::Read).process;
    // A refused opening and a different start time both give an empty ProcessRef, which the
    // callers below take as nothing to read.
    return process && process.startTime() == startTime ? std::move(process) : ProcessRef();
}

HeapEntries readHeapEntries(Platform& platform, std::uint32_t pid, std::int64_t startTime,
                            std::uint64_t heapId, std::size_t limit) {
    HeapEntries read;
    if (pid == platform.ownProcessId()) {
        read.ownProcess = true;
        return read;
    }
    const ProcessRef process = openShownProcess(platform, pid, startTime);
    if (process) {
        // A limit of 0 still asks for one block.
        platform.readHeapBlocks(process, heapId, std::max<std::size_t>(limit, 1), read.entries);
    }
    return read;
}

std::size_t readDumpBytes(Platform& platform, std::uint32_t pid, std::int64_t startTime,
                          std::uint64_t address, std::span<std::uint8_t> bytes) {
    const ProcessRef process = openShownProcess(platform, pid, startTime);
    if (!process) {
        return 0;
    }
    std::size_t n = platform.readMemory(process, address, bytes);
    if (n == 0 && bytes.size() > kRetryShortfall) {
        n = platform.readMemory(process, address, bytes.first(bytes.size() - kRetryShortfall));
    }
    return n;
}

}  // namespace tarnel
