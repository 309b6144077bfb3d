// Parsers of the machine-wide kernel text files. Pure: they take the text read and give its
// values, or nullopt when the text is empty, cut short or not in the expected form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnel::linux_platform {

// From /proc/meminfo, in kB.
struct MeminfoFields {
    std::uint64_t totalKb = 0;      // MemTotal
    std::uint64_t availableKb = 0;  // MemAvailable
    std::uint64_t swapTotalKb = 0;  // SwapTotal
    std::uint64_t committedKb = 0;  // Committed_AS
};
std::optional<MeminfoFields> parseMeminfo(std::string_view text);

// The all-processor "cpu" line of /proc/stat, in clock ticks.
struct CpuTicks {
    std::uint64_t busy = 0;        // user, nice, system, irq, softirq
    std::uint64_t privileged = 0;  // system, irq, softirq
    std::uint64_t all = 0;         // busy, idle, iowait, steal (guest time is already inside user)
};
std::optional<CpuTicks> parseCpuLine(std::string_view statText);

// One line of /proc/diskstats.
struct DiskLine {
    std::string_view name;
    std::uint64_t sectorsRead = 0;
    std::uint64_t sectorsWritten = 0;
    std::uint64_t ioTicksMs = 0;  // time with I/O in flight
};
std::optional<DiskLine> parseDiskstatsLine(std::string_view line);

// pgmajfault and pswpout of /proc/vmstat.
struct PagingFields {
    std::uint64_t majorFaults = 0;
    std::uint64_t pagesSwappedOut = 0;
};
std::optional<PagingFields> parseVmstat(std::string_view text);

// The first "cpu MHz" of /proc/cpuinfo (processor 0's), rounded.
std::optional<std::uint32_t> parseCpuinfoMhz(std::string_view text);

// A single number file such as a cpufreq frequency in kHz.
std::optional<std::uint64_t> parseNumberFile(std::string_view text);

}  // namespace tarnel::linux_platform
