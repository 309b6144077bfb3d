// One reading of the machine-wide counters, in the kernel's own units. The engine derives the
// figures of an interval from two of them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnel {

// The all-processor line of /proc/stat, in clock ticks; guest time is already inside user.
struct CpuTicks {
    std::uint64_t user = 0;
    std::uint64_t nice = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t iowait = 0;
    std::uint64_t irq = 0;
    std::uint64_t softirq = 0;
    std::uint64_t steal = 0;
};

// One whole physical disk of /proc/diskstats.
struct DiskCounters {
    bool present = false;  // false: the disk's line was missing from this reading
    std::uint64_t sectorsRead = 0;
    std::uint64_t sectorsWritten = 0;
    std::uint64_t ioTicksMs = 0;  // time with I/O in flight; many kernels wrap it at 32 bits
};

// From /proc/meminfo.
struct MemoryKb {
    std::uint64_t total = 0;      // MemTotal
    std::uint64_t available = 0;  // MemAvailable
    std::uint64_t committed = 0;  // Committed_AS
    std::uint64_t swapTotal = 0;  // SwapTotal
};

// From /proc/vmstat.
struct PagingCounts {
    std::uint64_t majorFaults = 0;      // pgmajfault
    std::uint64_t pagesSwappedOut = 0;  // pswpout
};

// A part that could not be read this time is empty.
struct MachineSample {
    std::uint64_t takenNs = 0;  // the monotonic clock
    std::optional<CpuTicks> cpu;
    // The same disks in the same order in every reading; none on a machine without disks.
    std::optional<std::vector<DiskCounters>> disks;
    std::optional<MemoryKb> memory;
    std::optional<PagingCounts> paging;
    std::uint32_t nominalMhz = 0;  // cpufreq's base or maximum, else /proc/cpuinfo; 0: not known
    // Whether the machine reports current frequencies; without them the processors count as
    // running at their nominal clock.
    bool tracksCurrentClock = false;
    std::optional<double> currentKhz;  // the mean over the processors
};

}  // namespace tarnel
