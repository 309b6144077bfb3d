/*
 * Checks deriveIntervalFigures, which turns two machine samples into the processor, disk and
 * paging figures of a PerfSnapshot, and memoryFiguresOf, which turns memory counts in kB into
 * whole megabytes. The older and newer samples lie two seconds apart and give one full set of
 * expected figures. Each other case changes one part and states which figures change and which
 * keep the value already in the snapshot from previous(). The clock figure comes from the later
 * sample alone, so it is set even when no interval can be measured. Every derived figure is also
 * checked to be finite and not negative.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/system/MachineFigures.h"

namespace tarnel {
namespace {

// Nanoseconds per second; takenNs is in nanoseconds.
constexpr std::uint64_t kSecond = 1000000000;

// Two seconds apart: the processors spent 90 of 200 ticks busy, 30 of them privileged; the first
// disk was busy 500 ms (across the 32-bit wrap of its busy time) and the second 1500 ms.
MachineSample older() {
    MachineSample s;
    s.takenNs = 5 * kSecond;
    // Against newer() the tick fields move by 60, 0, 20, 100, 10, 5, 5 and 0, which is 200 ticks
    // in all.
    s.cpu = CpuTicks{1000, 0, 500, 8000, 200, 50, 50, 0};
    // The first disk's busy value is 300 below 2^32 and reads 200 in newer(), so it grows by 500
    // across the wrap. Read and written counts grow by 2000 and 300 on the first disk and by 2000
    // and 700 on the second.
    s.disks = std::vector<DiskCounters>{{true, 1000, 500, 4294966996}, {true, 3000, 2000, 100}};
    // Paging grows by 30 and 8 over 2 s, which gives 15 and 4 per second.
    s.paging = PagingCounts{100, 10};
    s.nominalMhz = 2400;
    return s;
}

MachineSample newer() {
    MachineSample s;
    s.takenNs = 7 * kSecond;
    s.cpu = CpuTicks{1060, 0, 520, 8100, 210, 55, 55, 0};
    s.disks = std::vector<DiskCounters>{{true, 3000, 800, 200}, {true, 5000, 2700, 1600}};
    s.paging = PagingCounts{130, 18};
    s.nominalMhz = 2400;
    return s;
}

// Values from an earlier interval, which a figure the samples cannot give keeps.
PerfSnapshot previous() {
    // Small distinct numbers, so a kept figure is easy to tell from a derived one.
    PerfSnapshot p;
    p.cpuTime = 7;
    p.cpuNonPrivileged = 6;
    p.counterClockGhz = 1.5;
    p.diskIdle = 5;
    p.diskReadRate = 4;
    p.diskWriteRate = 3;
    p.pagesInRate = 2;
    p.pagesOutRate = 1;
    return p;
}

PerfSnapshot derived(const MachineSample& a, const MachineSample& b) {
    // Starting from previous() lets a figure the samples cannot give show its earlier value.
    PerfSnapshot s = previous();
    deriveIntervalFigures(a, b, s);
    return s;
}

TEST(MachineFigures, TheIntervalsFiguresAndWhatTheyKeep) {
    // The clock needs no interval.
    PerfSnapshot kept = previous();
    // 2.4 is the later sample's nominal 2400 MHz, in GHz.
    kept.counterClockGhz = 2.4;
    PerfSnapshot all = kept;
    // cpuTime 45 is 90 busy of 200 ticks, and cpuNonPrivileged is (90 - 30) / 200 = 30. diskIdle
    // 50 is 2000 ms busy over two disks times 2000 ms. Each rate is the sector count times 512
    // bytes, divided by 2 s.
    all.cpuTime = 45;
    all.cpuNonPrivileged = 30;
    all.diskIdle = 50;
    all.diskReadRate = 4000 * 512 / 2.0;
    all.diskWriteRate = 1000 * 512 / 2.0;
    all.pagesInRate = 15;
    all.pagesOutRate = 4;

    struct Case {
        std::string name;
        MachineSample a;
        MachineSample b;
        PerfSnapshot expected;
    };
    std::vector<Case> cases;
    cases.push_back({"two full samples", older(), newer(), all});
    {
        // Without positive elapsed time no rate or share can be formed, so every interval figure
        // keeps previous() and only the clock is set.
        Case c{"no time between them", older(), newer(), kept};
        c.b.takenNs = c.a.takenNs;
        cases.push_back(c);
        c.name = "the clock went back";
        c.b.takenNs = c.a.takenNs - 1;
        cases.push_back(c);
        c.name = "the same sample twice";
        c.b = c.a;
        cases.push_back(c);
    }
    {
        // Counters read lower than before (a counter reset, a disk swapped) count as unchanged.
        Case c{"counters went backwards", newer(), older(), kept};
        // The times are put back in order, so only the counters run backwards.
        c.a.takenNs = 5 * kSecond;
        c.b.takenNs = 7 * kSecond;
        c.expected.diskReadRate = 0;
        c.expected.diskWriteRate = 0;
        c.expected.pagesInRate = 0;
        c.expected.pagesOutRate = 0;
        c.expected.diskIdle = 100;
        // The busy values equal newer()'s, so busy time does not move; read and written counts
        // fall to 0, which gives zero rates and 100 idle. The processor ticks also fall, so the
        // processor figures are kept.
        c.b.disks = std::vector<DiskCounters>{{true, 0, 0, 200}, {true, 0, 0, 1600}};
        cases.push_back(c);
    }
    {
        Case c{"parts missing from one sample", older(), newer(), kept};
        // A processor part missing from either sample keeps the processor figures, and missing
        // disks keep the disk figures. Paging, present in both samples, is still derived.
        c.a.cpu.reset();
        c.b.disks.reset();
        c.expected.pagesInRate = 15;
        c.expected.pagesOutRate = 4;
        cases.push_back(c);
        c.name = "paging missing too";
        c.b.paging.reset();
        c.expected.pagesInRate = kept.pagesInRate;
        c.expected.pagesOutRate = kept.pagesOutRate;
        cases.push_back(c);
    }
    {
        Case c{"a disk missing from one sample counts no more", older(), newer(), all};
        (*c.b.disks)[1].present = false;
        c.expected.diskIdle = 100 - 500 / 2000.0 * 100;
        c.expected.diskReadRate = 2000 * 512 / 2.0;
        c.expected.diskWriteRate = 300 * 512 / 2.0;
        cases.push_back(c);
        c.name = "a machine without disks is idle";
        // With no disks in either sample, the disk figures are 100 idle and zero rates.
        c.a.disks->clear();
        c.b.disks->clear();
        c.expected.diskIdle = 100;
        c.expected.diskReadRate = 0;
        c.expected.diskWriteRate = 0;
        cases.push_back(c);
    }
    {
        Case c{"busier than the interval is fully busy", older(), newer(), all};
        // Over 0.1 s the disks report 2000 ms busy of 200 ms available. Idle is held at 0 instead
        // of going negative, and the rates are 20 times those over 2 s.
        c.b.takenNs = c.a.takenNs + kSecond / 10;
        c.expected.diskIdle = 0;
        c.expected.diskReadRate *= 20;
        c.expected.diskWriteRate *= 20;
        c.expected.pagesInRate *= 20;
        c.expected.pagesOutRate *= 20;
        cases.push_back(c);
    }
    {
        Case c{"no processor ticks between them", older(), newer(), all};
        // Equal ticks leave no total to divide by, so the processor figures keep previous().
        c.b.cpu = c.a.cpu;
        c.expected.cpuTime = kept.cpuTime;
        c.expected.cpuNonPrivileged = kept.cpuNonPrivileged;
        cases.push_back(c);
        c.name = "privileged ticks ahead of busy ones";
        // Against older(), only the third tick value moves, by 100; all 100 ticks count as busy
        // and privileged, which gives 100 and 0.
        c.b.cpu = CpuTicks{1000, 0, 600, 8000, 200, 50, 50, 0};
        c.expected.cpuTime = 100;
        c.expected.cpuNonPrivileged = 0;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PerfSnapshot s = derived(c.a, c.b);
        const double got[] = {s.cpuTime,     s.cpuNonPrivileged, s.counterClockGhz,
                              s.diskIdle,    s.diskReadRate,     s.diskWriteRate,
                              s.pagesInRate, s.pagesOutRate};
        const double want[] = {c.expected.cpuTime,         c.expected.cpuNonPrivileged,
                               c.expected.counterClockGhz, c.expected.diskIdle,
                               c.expected.diskReadRate,    c.expected.diskWriteRate,
                               c.expected.pagesInRate,     c.expected.pagesOutRate};
        for (std::size_t i = 0; i < std::size(got); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(std::isfinite(got[i]) && got[i] >= 0) << got[i];
            EXPECT_NEAR(got[i], want[i], 1e-9);
        }
    }
}

TEST(MachineFigures, ClockIsTheNominalTimesTheCurrentShare) {
    const struct {
        std::uint32_t nominalMhz;
        bool tracks;
        std::optional<double> currentKhz;
        double ghz;
    } cases[] = {
        {2400, true, 2200000, 2.2},  // processors at 1.8, 1.8 and 3.0 GHz
        {2400, false, std::nullopt, 2.4},
        {2400, true, std::nullopt, 1.5},  // the read failed: the previous figure stays
        {0, false, std::nullopt, 0},      // not known: the clock is measured instead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nominalMhz);
        MachineSample b = newer();
        b.nominalMhz = c.nominalMhz;
        b.tracksCurrentClock = c.tracks;
        b.currentKhz = c.currentKhz;
        EXPECT_NEAR(derived(older(), b).counterClockGhz, c.ghz, 1e-12);
        // The clock needs no interval.
        EXPECT_NEAR(derived(b, b).counterClockGhz, c.ghz, 1e-12);
    }
}

TEST(MachineFigures, MemoryInWholeMegabytesAgainstTheCommitLimit) {
    // MemoryKb holds total, available, committed and swap total, in kB. Used is total minus
    // available, with 0 if available reads higher. The page file total is total plus swap, and
    // page file used is the committed amount held to that total; each figure is rounded down to
    // whole MB. In the second case: 400 kB used gives 0, the 1500 kB page file gives 1, and the
    // 2000 kB committed is held to 1.
    const struct {
        std::optional<MemoryKb> memory;
        MemoryFigures expected;
    } cases[] = {
        // 8 GB of memory, 5 GB - 1 kB available; 4 GB of swap; 11 GB committed.
        {MemoryKb{8 << 20, (5 << 20) - 1, 11 << 20, 4 << 20}, {3072, 11264, 8192, 12288}},
        // More committed than memory and swap hold: the page file is full, not negative.
        {MemoryKb{1000, 600, 2000, 500}, {0, 1, 0, 1}},
        {MemoryKb{8 << 20, 6 << 20, 20 << 20, 0}, {2048, 8192, 8192, 8192}},
        // Available read above the total (read a moment apart): nothing in use.
        {MemoryKb{1 << 20, (1 << 20) + 5, 0, 0}, {0, 0, 1024, 1024}},
        {std::nullopt, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // With no memory read in the sample, all four figures are 0.
        MachineSample s;
        s.memory = c.memory;
        const MemoryFigures f = memoryFiguresOf(s);
        SCOPED_TRACE(c.memory ? c.memory->total : 0);
        EXPECT_EQ(f.physMemUsedMb, c.expected.physMemUsedMb);
        EXPECT_EQ(f.pageFileUsedMb, c.expected.pageFileUsedMb);
        EXPECT_EQ(f.physMemTotalMb, c.expected.physMemTotalMb);
        EXPECT_EQ(f.pageFileTotalMb, c.expected.pageFileTotalMb);
    }
}

}  // namespace
}  // namespace tarnel
