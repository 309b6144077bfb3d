// The process list's data: one row per running process that may be opened and names a module, in
// the order in which the system reports the identifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarnel {

class Platform;

// At most this many identifiers take part in a List Update.
inline constexpr std::size_t kMaxProcesses = 1000;

enum ProcessColumn : int {
    kColumnName,
    kColumnPid,
    kColumnCpu,
    kColumnMemUsage,
    kColumnPageUsage,
    kColumnIoRead,
    kColumnIoWrite,
    kProcessColumnCount
};

// One listed process as read; its cells' texts are made from it when they are shown.
struct ProcessRow {
    std::uint32_t pid = 0;
    // When the process started, as the platform gives it: with pid, names the one process the row
    // stands for, since an ended process's identifier may be given to a new one.
    std::int64_t created = 0;
    std::string name;
    std::uint64_t cpu = 0;  // 10 ms per processor
    std::uint64_t memUsage = 0;
    std::uint64_t pageUsage = 0;
    std::uint64_t ioRead = 0;
    std::uint64_t ioWrite = 0;
};

// The text of one of the row's cells: the name, the identifier in decimal, the figures with
// thousands separators.
std::string processCellText(const ProcessRow& row, int column);

struct ListedProcesses {
    std::vector<ProcessRow> rows;
    // Every process the system reported: more than kMaxProcesses, and the list hides some.
    std::size_t running = 0;
};

// Each listed process's processor time (kernel + user, ns) as a List Update read it, by the
// process's identifier and start time: what the next List Update measures from.
struct CpuBaseline {
    bool taken = false;
    std::map<std::pair<std::uint32_t, std::int64_t>, std::uint64_t> totals;
};

// The interval that the first List Update measures over, having no earlier reading.
inline constexpr std::uint32_t kFirstCpuIntervalMs = 200;

// List Update over the first kMaxProcesses identifiers that the system reports. A row's "CPU" is
// the processor time its process used since `since` was taken, in 10 ms per processor
// (processorCount 0 divides by nothing); a process that `since` does not hold counts from 0. With
// no baseline taken yet, it first reads one and waits kFirstCpuIntervalMs. Leaves in `since` the
// times read now.
ListedProcesses collectProcessRows(Platform& platform, std::uint32_t processorCount,
                                   CpuBaseline& since);

// What the list says of the processes it hides: nothing while it holds them all.
std::string hiddenProcessesNote(std::size_t running);

}  // namespace tarnel
