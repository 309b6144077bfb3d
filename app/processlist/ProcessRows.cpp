#include "app/processlist/ProcessRows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/watch/WatchTexts.h"
#include "platform/Platform.h"
#include "platform/ShownText.h"
#include "platform/TextCopy.h"

namespace tarnel {
namespace {

// Windows gives 0 and 4 to its idle and System processes; they are never listed, so that the list
// holds the same rows on every system.
bool reservedId(std::uint32_t pid) {
    return pid == 0 || pid == 4;
}

// One process as one List Update pass reads it: its executable's link is read once for its name.
struct PassReading {
    ProcessRef process;
    std::string_view name;  // empty: the process is not listed
    ProcessFigures figures;
    bool hasTimes = false;
};

// Not listed: a process that cannot be opened for reading, has no executable, or whose name
// begins with "?".
PassReading readForList(Platform& platform, std::uint32_t pid, std::span<char> path) {
    PassReading reading;
    reading.process = platform.openProcess(pid, ProcessUse::Read).process;
    const ProcessSampleParts parts = platform.sampleProcess(reading.process, reading.figures, path);
    const std::string_view name = parts.exePath ? baseNameOf(*parts.exePath) : std::string_view{};
    reading.name = name.starts_with('?') ? std::string_view{} : name;
    reading.hasTimes = parts.times;
    return reading;
}

// Kernel plus user time; 0 when the process's times cannot be read.
std::uint64_t totalTime(const PassReading& reading) {
    return reading.hasTimes ? reading.figures.kernelNs + reading.figures.userNs : 0;
}

// Processor time between the two readings, in 10 ms per processor. A second reading below the
// first (the process ended after it was named, so its time reads 0, or its identifier went to a
// new process) counts as no time rather than wrapping to an enormous figure.
std::uint64_t cpuTenMs(std::uint64_t base, std::uint64_t now, std::uint32_t processorCount) {
    constexpr std::uint64_t kNsPerTenMs = 10'000'000;
    std::uint64_t d = now > base ? now - base : 0;
    if (processorCount != 0) {
        d /= processorCount;
    }
    return d / kNsPerTenMs;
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
    std::vector<std::uint32_t> running;
    if (!platform.processIds(running)) {
        running.clear();
    }
    const std::span<const std::uint32_t> ids =
        std::span(running).first(std::min(running.size(), kMaxProcesses));

    std::array<char, kPathCapacity> path;
    if (!since.taken) {
        since.totals.clear();
        for (const std::uint32_t pid : ids) {
            if (reservedId(pid)) {
                continue;
            }
            const PassReading reading = readForList(platform, pid, path);
            if (!reading.name.empty()) {
                since.totals[{pid, reading.process.startTime()}] = totalTime(reading);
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
        const PassReading reading = readForList(platform, pid, path);
        if (reading.name.empty()) {
            continue;
        }
        ProcessRow& row = rows.emplace_back();
        row.pid = pid;
        row.created = reading.process.startTime();
        row.name = shownText(reading.name);
        // Paired by start time too: an identifier given to a new process starts from nothing.
        const auto base = since.totals.find({pid, row.created});
        const std::uint64_t total = totalTime(reading);
        row.cpu = cpuTenMs(base == since.totals.end() ? 0 : base->second, total, processorCount);
        now.totals[{pid, row.created}] = total;
        row.memUsage = reading.figures.resident;
        row.pageUsage = reading.figures.privatePeak;
        row.ioRead = reading.figures.readBytes;
        row.ioWrite = reading.figures.writeBytes;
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
