/*
 * Turns two machine samples into the interval figures of a PerfSnapshot, and one sample into
 * memory figures. deriveIntervalFigures sets the clock from the newer sample first. Then, when
 * time passed between the samples, it hands each pair of processor, disk and paging readings to a
 * helper of its own. A part missing from either sample leaves its fields as they were. Counters
 * are compared through growth, so a counter that fell back counts as unchanged instead of wrapping
 * to a huge unsigned difference.
 */
#include "engine/system/MachineFigures.h"

#include <algorithm>
#include <cstdint>

namespace tarnel {

namespace {

constexpr double kSectorBytes = 512;

// The shift by 20 rounds down to whole MB: 3 GiB plus 5 bytes gives 3072.
double megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes >> 20);
}

// A counter that fell back gives 0 here instead of an unsigned wrap to a huge growth.
std::uint64_t growth(std::uint64_t older, std::uint64_t newer) {
    return newer > older ? newer - older : 0;
}

// Sources read a moment apart can make a share of the interval look larger than the whole.
double percentOf(std::uint64_t part, std::uint64_t whole) {
    // whole must not be 0; deriveCpu returns before calling this when no ticks passed.
    return std::min(100.0, 100.0 * static_cast<double>(part) / static_cast<double>(whole));
}

std::uint64_t privilegedTicks(const CpuTicks& t) {
    return t.system + t.irq + t.softirq;
}

std::uint64_t busyTicks(const CpuTicks& t) {
    return t.user + t.nice + privilegedTicks(t);
}

std::uint64_t allTicks(const CpuTicks& t) {
    return busyTicks(t) + t.idle + t.iowait + t.steal;
}

void deriveCpu(const CpuTicks& older, const CpuTicks& newer, PerfSnapshot& snapshot) {
    const std::uint64_t all = growth(allTicks(older), allTicks(newer));
    // When no ticks passed, both processor figures keep their values, and percentOf never divides
    // by 0.
    if (all == 0) {
        return;
    }
    // Example: all ticks grew by 400, busy by 100 and privileged by 30; cpuTime becomes 25 and
    // cpuNonPrivileged 17.5.
    const double busy = percentOf(growth(busyTicks(older), busyTicks(newer)), all);
    const double privileged =
        percentOf(growth(privilegedTicks(older), privilegedTicks(newer)), all);
    snapshot.cpuTime = busy;
    // Each share is capped at 100 on its own, so the difference is clamped to stay within 0..100.
    snapshot.cpuNonPrivileged = std::clamp(busy - privileged, 0.0, 100.0);
}

void deriveDisks(const std::vector<DiskCounters>& older, const std::vector<DiskCounters>& newer,
                 double seconds, PerfSnapshot& snapshot) {
    std::uint64_t disks = 0;
    std::uint64_t busyMs = 0;
    std::uint64_t readSectors = 0;
    std::uint64_t writtenSectors = 0;
    // Disks are paired by index; entries past the end of the shorter list are ignored.
    const std::size_t count = std::min(older.size(), newer.size());
    for (std::size_t i = 0; i < count; ++i) {
        const DiskCounters& a = older[i];
        const DiskCounters& b = newer[i];
        if (!a.present || !b.present) {
            continue;
        }
        ++disks;
        // The difference is taken modulo 2^32, so a counter that wrapped at 2^32 between the
        // samples still gives its growth.
        busyMs += static_cast<std::uint32_t>(b.ioTicksMs - a.ioTicksMs);
        readSectors += growth(a.sectorsRead, b.sectorsRead);
        writtenSectors += growth(a.sectorsWritten, b.sectorsWritten);
    }
    double idle = 100;
    if (disks != 0) {
        // This is the average busy time per present disk as a share of the interval. Two disks
        // busy 1000 ms in total over 1 s give 50, so diskIdle is 50. seconds is positive, because
        // the caller checked the time stamps.
        const double busyShare =
            static_cast<double>(busyMs) / static_cast<double>(disks) / (seconds * 1000) * 100;
        idle -= std::clamp(busyShare, 0.0, 100.0);
    }
    snapshot.diskIdle = idle;
    // Sectors count as 512 bytes: 2048 sectors over 2 s give 524288 bytes per second.
    snapshot.diskReadRate = static_cast<double>(readSectors) * kSectorBytes / seconds;
    snapshot.diskWriteRate = static_cast<double>(writtenSectors) * kSectorBytes / seconds;
}

// The nominal clock times the current clock's share of it (in percent): / 100 for the
// percentage, / 1000 from MHz to GHz. Without current frequencies the share is 100.
void deriveClock(const MachineSample& sample, PerfSnapshot& snapshot) {
    const double nominalMhz = sample.nominalMhz;
    // With no nominal clock the figure is 0, which makes ProcessorClock::refreshClock measure the
    // clock itself.
    if (nominalMhz == 0) {
        snapshot.counterClockGhz = 0;
        return;
    }
    double share = 100;
    if (sample.tracksCurrentClock) {
        // The sample tracks the current clock but holds no reading, so the previous figure is
        // kept.
        if (!sample.currentKhz) {
            return;
        }
        // Example: nominal 3000 MHz and current 2400000 kHz give a share of 80, so counterClockGhz
        // is 2.4.
        share = 100.0 * *sample.currentKhz / (nominalMhz * 1000);
    }
    snapshot.counterClockGhz = share * nominalMhz / 100000.0;
}

}  // namespace

MemoryFigures memoryFiguresOf(const MachineSample& sample) {
    if (!sample.memory) {
        return {};
    }
    const MemoryKb& m = *sample.memory;
    // Both fields are in kB; their sum is the ceiling that committed memory is shown against.
    const std::uint64_t commitLimit = m.total + m.swapTotal;
    // Used memory is total minus available, or 0 when available exceeds total. Committed memory is
    // capped at the limit. Each kB figure is multiplied by 1024 before rounding down to MB.
    return MemoryFigures{megabytes(growth(m.available, m.total) * 1024),
                         megabytes(std::min(m.committed, commitLimit) * 1024),
                         megabytes(m.total * 1024), megabytes(commitLimit * 1024)};
}

void deriveIntervalFigures(const MachineSample& older, const MachineSample& newer,
                           PerfSnapshot& snapshot) {
    // The clock is derived before the time check, so it is set even when both samples share a time
    // stamp.
    deriveClock(newer, snapshot);
    // With equal or reversed time stamps, seconds would be 0 or negative, so every rate keeps its
    // value.
    if (newer.takenNs <= older.takenNs) {
        return;
    }
    const double seconds = static_cast<double>(newer.takenNs - older.takenNs) / 1e9;
    if (older.cpu && newer.cpu) {
        deriveCpu(*older.cpu, *newer.cpu, snapshot);
    }
    if (older.disks && newer.disks) {
        deriveDisks(*older.disks, *newer.disks, seconds, snapshot);
    }
    if (older.paging && newer.paging) {
        snapshot.pagesInRate =
            static_cast<double>(growth(older.paging->majorFaults, newer.paging->majorFaults)) /
            seconds;
        snapshot.pagesOutRate = static_cast<double>(growth(older.paging->pagesSwappedOut,
                                                           newer.paging->pagesSwappedOut)) /
                                seconds;
    }
}

}  // namespace tarnel
