#include "app/processlist/ProcessRows.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/watch/FormatThousands.h"
#include "engine/watch/ModuleQuery.h"
#include "platform/Platform.h"

namespace tarnel {
namespace {

using NameBuffer = std::array<char, 256>;

// The identifiers that the list's original platform gives its idle and system processes.
bool reservedId(std::uint32_t pid) {
    return pid == 0 || pid == 4;
}

// The base name of the first module, or empty when the process is not to be listed: it cannot be
// opened, has no module, or its name begins with "?".
std::string_view listedName(Platform& platform, std::uint32_t pid, NameBuffer& buffer) {
    buffer[0] = '\0';
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    if (!process) {
        return {};
    }
    const auto module = firstModule(platform, process);
    if (module && platform.GetModuleBaseNameA(process, *module, buffer.data(),
                                              static_cast<std::uint32_t>(buffer.size())) == 0) {
        buffer[0] = '\0';
    }
    const std::string_view name(buffer.data());
    return name.starts_with('?') ? std::string_view{} : name;
}

std::uint64_t nonNegative(const FILETIME& t) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(fileTimeToInt64(t), 0));
}

struct Times {
    std::uint64_t total = 0;  // kernel plus user
    std::int64_t created = 0;
};

// Zeros when the process cannot be read.
Times readTimes(Platform& platform, std::uint32_t pid) {
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    FILETIME creation, exit, kernel, user;
    if (!process || !platform.GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
        return {};
    }
    return {nonNegative(kernel) + nonNegative(user), fileTimeToInt64(creation)};
}

IO_COUNTERS readIo(Platform& platform, std::uint32_t pid) {
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    IO_COUNTERS io;
    if (!process || !platform.GetProcessIoCounters(process, &io)) {
        return {};
    }
    return io;
}

// Each memory column is read through its own open; 0 when the process cannot be read.
std::uint64_t readMemory(Platform& platform, std::uint32_t pid,
                         std::uint64_t PROCESS_MEMORY_COUNTERS::*field) {
    const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
    PROCESS_MEMORY_COUNTERS memory;
    if (!process || !platform.GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        return 0;
    }
    return memory.*field;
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

void setThousands(std::string& cell, std::uint64_t value) {
    char text[32];
    cell.assign(text, formatThousands(static_cast<std::int64_t>(value), text));
}

void setDecimal(std::string& cell, std::uint32_t pid) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<std::int32_t>(pid)).ptr;
    cell.assign(text, end);
}

}  // namespace

std::vector<ProcessRow> collectProcessRows(Platform& platform, std::uint32_t processorCount) {
    std::array<std::uint32_t, kMaxProcesses> ids{};
    std::uint32_t filled = 0;
    platform.EnumProcesses(ids.data(), static_cast<std::uint32_t>(sizeof ids), &filled);
    const std::size_t n = std::min<std::size_t>(filled / sizeof ids[0], ids.size());

    // Kept per identifier, so that the second pass pairs each process with its own first total.
    std::array<std::uint64_t, kMaxProcesses> cpuBase{};
    NameBuffer name;
    for (std::size_t i = 0; i < n; ++i) {
        if (!reservedId(ids[i]) && !listedName(platform, ids[i], name).empty()) {
            cpuBase[i] = readTimes(platform, ids[i]).total;
        }
    }

    std::vector<ProcessRow> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t pid = ids[i];
        const std::string_view shown =
            reservedId(pid) ? std::string_view{} : listedName(platform, pid, name);
        if (shown.empty()) {
            continue;
        }
        const Times times = readTimes(platform, pid);
        const IO_COUNTERS io = readIo(platform, pid);
        ProcessRow& row = rows.emplace_back();
        row.pid = pid;
        row.created = times.created;
        row.cells[kColumnName].assign(shown);
        setDecimal(row.cells[kColumnPid], pid);
        setThousands(row.cells[kColumnCpu], cpuTenMs(cpuBase[i], times.total, processorCount));
        setThousands(row.cells[kColumnMemUsage],
                     readMemory(platform, pid, &PROCESS_MEMORY_COUNTERS::WorkingSetSize));
        setThousands(row.cells[kColumnPageUsage],
                     readMemory(platform, pid, &PROCESS_MEMORY_COUNTERS::PeakPagefileUsage));
        setThousands(row.cells[kColumnIoRead], io.ReadTransferCount);
        setThousands(row.cells[kColumnIoWrite], io.WriteTransferCount);
    }
    return rows;
}

}  // namespace tarnel
