#include "app/processlist/ProcessRows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/process/ProcessIds.h"
#include "engine/process/ProcessQueries.h"
#include "engine/watch/FormatThousands.h"
#include "platform/Platform.h"
#include "platform/ShownText.h"

namespace tarnel {
namespace {

using NameBuffer = std::array<char, 256>;

// Windows gives 0 and 4 to its idle and System processes; they are never listed, so that the list
// holds the same rows on every system.
bool reservedId(std::uint32_t pid) {
    return pid == 0 || pid == 4;
}

// The executable's base name, or empty when the process is not to be listed: it cannot be opened,
// has no module, or its name begins with "?".
std::string_view listedName(Platform& platform, const ProcessHandle& process, NameBuffer& buffer) {
    const std::optional<std::string_view> name = queryBaseName(platform, process, buffer);
    return name && !name->starts_with('?') ? *name : std::string_view{};
}

// Kernel plus user time; 0 when the process cannot be read.
std::uint64_t totalTime(const std::optional<ProcessTimes>& times) {
    return times ? static_cast<std::uint64_t>(times->kernel + times->user) : 0;
}

// Processor time between the two readings, in 10 ms per processor. A second reading below the
// first (the process ended after it was named, so its time reads 0, or its identifier went to a
// new process) counts as no time rather than wrapping to an enormous figure.
std::uint64_t cpuTenMs(std::uint64_t base, std::uint64_t now, std::uint32_t processorCount) {
    std::uint64_t d = now > base ? now - base : 0;
    if (processorCount != 0) {
        d /= processorCount;
    }
    return static_cast<std::uint64_t>(static_cast<double>(d) / 100000.0);
}

std::string thousands(std::uint64_t value) {
    char text[32];
    return std::string(text, formatThousands(static_cast<std::int64_t>(value), text));
}

std::string decimal(std::uint32_t pid) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<std::int32_t>(pid)).ptr;
    return std::string(text, end);
}

}  // namespace

std::string processCellText(const ProcessRow& row, int column) {
    switch (column) {
        case kColumnName:
            return row.name;
        case kColumnPid:
            return decimal(row.pid);
        case kColumnCpu:
            return thousands(row.cpu);
        case kColumnMemUsage:
            return thousands(row.memUsage);
        case kColumnPageUsage:
            return thousands(row.pageUsage);
        case kColumnIoRead:
            return thousands(row.ioRead);
        case kColumnIoWrite:
            return thousands(row.ioWrite);
        default:
            return {};
    }
}

ListedProcesses collectProcessRows(Platform& platform, std::uint32_t processorCount,
                                   CpuBaseline& since) {
    std::vector<std::uint32_t> buffer;
    const std::span<const std::uint32_t> running = allProcessIds(platform, buffer);
    const std::span<const std::uint32_t> ids =
        running.first(std::min(running.size(), kMaxProcesses));

    // Each pass opens a process once for all its queries: on Linux every open checks the process
    // again, and at a thousand processes the opens are most of the cost.
    NameBuffer name;
    if (!since.taken) {
        since.totals.clear();
        for (const std::uint32_t pid : ids) {
            if (reservedId(pid)) {
                continue;
            }
            const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
            if (!listedName(platform, process, name).empty()) {
                const std::optional<ProcessTimes> times = queryTimes(platform, process);
                since.totals[{pid, times ? times->created : 0}] = totalTime(times);
            }
        }
        platform.sleepMs(kFirstCpuIntervalMs);
    }

    CpuBaseline now{true, {}};
    std::vector<ProcessRow> rows;
    rows.reserve(ids.size());
    for (const std::uint32_t pid : ids) {
        if (reservedId(pid)) {
            continue;
        }
        const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
        const std::string_view listed = listedName(platform, process, name);
        if (listed.empty()) {
            continue;
        }
        const std::optional<ProcessTimes> times = queryTimes(platform, process);
        const IO_COUNTERS io = queryIo(platform, process).value_or(IO_COUNTERS{});
        const PROCESS_MEMORY_COUNTERS memory =
            queryMemory(platform, process).value_or(PROCESS_MEMORY_COUNTERS{});
        ProcessRow& row = rows.emplace_back();
        row.pid = pid;
        row.created = times ? times->created : 0;
        row.name = shownText(listed);
        // Paired by start time too: an identifier given to a new process starts from nothing.
        const auto base = since.totals.find({pid, row.created});
        const std::uint64_t total = totalTime(times);
        row.cpu = cpuTenMs(base == since.totals.end() ? 0 : base->second, total, processorCount);
        now.totals[{pid, row.created}] = total;
        row.memUsage = memory.WorkingSetSize;
        row.pageUsage = memory.PeakPagefileUsage;
        row.ioRead = io.ReadTransferCount;
        row.ioWrite = io.WriteTransferCount;
    }
    since = std::move(now);
    return {std::move(rows), running.size()};
}

std::string hiddenProcessesNote(std::size_t running) {
    if (running <= kMaxProcesses) {
        return {};
    }
    return "Only the first " + formatThousands(static_cast<std::int64_t>(kMaxProcesses)) + " of " +
           formatThousands(static_cast<std::int64_t>(running)) + " processes are listed";
}

}  // namespace tarnel
