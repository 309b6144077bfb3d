/*
 * Tests collectProcessRows and processCellText on a ScriptedPlatform, where each process's name,
 * openability, counters and exit point are scripted, along with callbacks that run on each open.
 * As these tests show, a first list update opens each process twice, in two passes with a sleep of
 * kFirstCpuIntervalMs between them. A later update on the same CpuBaseline reads each process once
 * and measures from the totals the baseline kept. The CPU cell is the kernel plus user time
 * between the two readings, in 10 ms units, divided by the processor count. Rows keep the order in
 * which the platform lists the processes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/processlist/ProcessRows.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

// The pids of the rows in order, so one comparison checks both which processes are listed and in
// what order.
std::vector<std::uint32_t> pidsOf(const std::vector<ProcessRow>& rows) {
    std::vector<std::uint32_t> pids;
    for (const ProcessRow& row : rows) {
        pids.push_back(row.pid);
    }
    return pids;
}

// All of a row's cell texts, indexed by column number, so one comparison covers every column.
std::array<std::string, kProcessColumnCount> cellsOf(const ProcessRow& row) {
    std::array<std::string, kProcessColumnCount> cells;
    for (int c = 0; c < kProcessColumnCount; ++c) {
        cells[static_cast<std::size_t>(c)] = processCellText(row, c);
    }
    return cells;
}

// A first List Update, with no earlier one to measure from.
ListedProcesses collectFirst(Platform& platform, std::uint32_t processorCount) {
    // An empty baseline has no earlier totals, so collectProcessRows takes both of its readings
    // within this call.
    CpuBaseline baseline;
    return collectProcessRows(platform, processorCount, baseline);
}

// Times that a process reads in the first pass, and from its second open (the second pass) on.
void scriptTimes(ScriptedPlatform::Process& p, std::uint64_t kernel1, std::uint64_t user1,
                 std::uint64_t kernel2, std::uint64_t user2) {
    p.figures.kernelNs = kernel1;
    p.figures.userNs = user1;
    // The callback runs on every open, but only the second open switches the figures, so each open
    // from the third on sees the second-pass values.
    p.onOpen = [=](ScriptedPlatform::Process& self) {
        if (self.opens == 2) {
            self.figures.kernelNs = kernel2;
            self.figures.userNs = user2;
        }
    };
}

TEST(CollectProcessRows, ListsOpenableNamedProcessesInSystemOrder) {
    ScriptedPlatform platform;
    platform.addProcess(0, "/sys/Idle");
    platform.addProcess(4, "/sys/System");
    platform.addProcess(7, "");  // no module: a kernel thread
    platform.addProcess(9, "/usr/bin/locked").openable = false;
    platform.addProcess(11, "/usr/bin/?broken");
    platform.addProcess(12, "/usr/bin/zsh");
    platform.addProcess(25, "/opt/app/Editor");
    platform.addProcess(30, "/usr/bin/bash");

    // Pids 0 and 4, the process with an empty module path, the one that cannot be opened and the
    // one whose path contains '?' are all left out.
    const std::vector<ProcessRow> rows = collectFirst(platform, 4).rows;

    EXPECT_EQ(pidsOf(rows), (std::vector<std::uint32_t>{12, 25, 30}));
    ASSERT_EQ(rows.size(), 3u);
    // The name cell is the executable path's last component, with its case unchanged.
    EXPECT_EQ(processCellText(rows[0], kColumnName), "zsh");
    EXPECT_EQ(processCellText(rows[1], kColumnName), "Editor");
    EXPECT_EQ(processCellText(rows[2], kColumnName), "bash");
    // Zero open handles means that every process handle opened during the update was closed again.
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST(CollectProcessRows, CellTextsComeFromTheirOwnCounters) {
    ScriptedPlatform platform;
    auto& p = platform.addProcess(4242, "/usr/lib/firefox/firefox-bin");
    // The user time grows by 1,234,500,000 ns between the passes: 1,234.5 ms over 4 processors is
    // 308.6 ms, which is 30 in 10 ms units.
    scriptTimes(p, 100'000'000, 200'000'000, 100'000'000, 200'000'000 + 1'234'500'000);
    p.figures.resident = 12'345'678;
    p.figures.residentPeak = 99'999'999;
    p.figures.privateBytes = 5'000;
    p.figures.privatePeak = 9'999;
    p.figures.readBytes = 1'234'567'890;
    p.figures.writeBytes = 7;

    const std::vector<ProcessRow> rows = collectFirst(platform, 4).rows;

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pid, 4242u);
    const std::array<std::string, kProcessColumnCount> expected{
        "firefox-bin", "4242", "30", "12,345,678", "9,999", "1,234,567,890", "7"};
    EXPECT_EQ(cellsOf(rows[0]), expected);
    // One open and one reading of the executable's link per pass.
    EXPECT_EQ(p.opens, 2u);
    EXPECT_EQ(p.exeReads, 2u);
}

TEST(CollectProcessRows, AProcessEndingAfterItIsNamedShowsZeros) {
    ScriptedPlatform platform;
    auto& p = platform.addProcess(50, "/bin/gone");
    p.figures.userNs = 500'000'000;
    p.figures.resident = 4096;
    p.figures.readBytes = 10;
    p.queriesBeforeExit = 5;  // the whole first pass, the name in the second

    // The process answers every query in the first pass and exits after its name is read in the
    // second, so every counter read after that exit shows as zero.
    const std::vector<ProcessRow> rows = collectFirst(platform, 1).rows;

    ASSERT_EQ(rows.size(), 1u);
    const std::array<std::string, kProcessColumnCount> expected{"gone", "50", "0", "0",
                                                                "0",    "0",  "0"};
    EXPECT_EQ(cellsOf(rows[0]), expected);
}

// CPU of a first List Update: the time between its two readings, in 10 ms per processor.
TEST(CollectProcessRows, CpuIsTheTimeBetweenThePassesPerProcessor) {
    const struct {
        const char* what;
        std::uint32_t processors;
        std::uint64_t kernel1, user1, kernel2, user2;
        const char* cpu;
    } cases[] = {
        {"divided by the processors, truncated", 4, 100'000'000, 200'000'000, 100'000'000,
         1'434'500'000, "30"},
        {"no processor count divides by nothing", 0, 100'000'000, 200'000'000, 100'000'000,
         1'434'500'000, "123"},
        {"grouped in thousands", 1, 0, 0, 0, 12'345'670'000'000, "1,234,567"},
        {"a second reading below the first is no time", 1, 500'000'000, 0, 100'000'000, 0, "0"},
    };
    for (const auto& c : cases) {
        ScriptedPlatform platform;
        scriptTimes(platform.addProcess(100, "/bin/app"), c.kernel1, c.user1, c.kernel2, c.user2);
        const std::vector<ProcessRow> rows = collectFirst(platform, c.processors).rows;
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(processCellText(rows[0], kColumnCpu), c.cpu) << c.what;
    }
}

// Later List Updates measure from the one before, read once; the first one waits between its
// readings so that a busy process shows.
TEST(CollectProcessRows, CpuCountsFromThePreviousListUpdate) {
    ScriptedPlatform platform;
    auto& steady = platform.addProcess(10, "/bin/steady");
    auto& reused = platform.addProcess(20, "/bin/old");
    CpuBaseline baseline;

    steady.onOpen = [](ScriptedPlatform::Process& self) { self.figures.userNs += 100'000'000; };
    // In this first update, steady's callback adds 100 ms of user time on each of its two opens,
    // so the baseline keeps a total of 200,000,000 ns for it.
    collectProcessRows(platform, 2, baseline);
    EXPECT_EQ(platform.sleptMs, kFirstCpuIntervalMs);
    EXPECT_EQ(steady.opens, 2u);

    steady.onOpen = nullptr;
    steady.figures.userNs += 6'000'000'000;
    // Its identifier went to a new process, which has used all its time since.
    reused.startTime += 1;
    reused.figures.userNs = 200'000'000;
    auto& started = platform.addProcess(30, "/bin/new");
    started.figures.kernelNs = 40'000'000;
    const std::vector<ProcessRow> rows = collectProcessRows(platform, 2, baseline).rows;

    // Still a single sleep's worth of time: a later update on the baseline does not wait again and
    // opens each process once.
    EXPECT_EQ(platform.sleptMs, kFirstCpuIntervalMs);
    EXPECT_EQ(steady.opens, 3u);
    ASSERT_EQ(pidsOf(rows), (std::vector<std::uint32_t>{10, 20, 30}));
    // Steady gained 6,000 ms since the baseline: 6,000 / 2 / 10 = 300. The new pid 30 counts its
    // 40 ms from 0: 40 / 2 / 10 = 2.
    EXPECT_EQ(processCellText(rows[0], kColumnCpu), "300");
    EXPECT_EQ(processCellText(rows[1], kColumnCpu), "10");
    EXPECT_EQ(processCellText(rows[2], kColumnCpu), "2");

    // Nothing used since: 0.
    EXPECT_EQ(processCellText(collectProcessRows(platform, 2, baseline).rows[0], kColumnCpu), "0");
}

TEST(CollectProcessRows, EachProcessKeepsItsOwnFirstPassTotal) {
    ScriptedPlatform platform;
    // Its second-pass opening also lets process 40 be opened.
    auto& first = platform.addProcess(10, "/bin/a");
    first.figures.userNs = 1'000'000'000;
    first.onOpen = [&platform](ScriptedPlatform::Process& self) {
        if (self.opens == 2) {
            self.figures.userNs = 1'030'000'000;
            platform.findProcess(40)->openable = true;
        }
    };
    // Ends after the first pass's open.
    auto& ending = platform.addProcess(20, "/bin/b");
    scriptTimes(ending, 0, 5'000'000'000, 0, 5'000'000'000);
    // Only its first-pass open succeeds, so it drops out of the rows even though it had a
    // first-pass total.
    ending.opensBeforeExit = 1;
    scriptTimes(platform.addProcess(30, "/bin/c"), 0, 9'000'000'000, 0, 9'050'000'000);
    // Refused in the first pass, readable from the second: counts from 0.
    auto& late = platform.addProcess(40, "/bin/d");
    late.figures.userNs = 70'000'000;
    late.openable = false;

    const std::vector<ProcessRow> rows = collectFirst(platform, 1).rows;

    ASSERT_EQ(pidsOf(rows), (std::vector<std::uint32_t>{10, 30, 40}));
    // 30 ms for pid 10 and 50 ms for pid 30, with one processor, give 3 and 5. Pid 40 had no
    // first-pass reading and counts its whole 70 ms, giving 7.
    EXPECT_EQ(processCellText(rows[0], kColumnCpu), "3");
    EXPECT_EQ(processCellText(rows[1], kColumnCpu), "5");
    EXPECT_EQ(processCellText(rows[2], kColumnCpu), "7");
}

TEST(CollectProcessRows, TakesOnlyTheFirstThousandIdentifiers) {
    ScriptedPlatform platform;
    for (std::uint32_t pid = 100; pid < 1300; ++pid) {
        platform.addProcess(pid, "/bin/worker");
    }

    const std::vector<ProcessRow> rows = collectFirst(platform, 1).rows;

    // 1,200 processes are offered, and the rows stop after pids 100 through 1099, the first
    // kMaxProcesses in system order.
    ASSERT_EQ(rows.size(), kMaxProcesses);
    EXPECT_EQ(rows.front().pid, 100u);
    EXPECT_EQ(rows.back().pid, 1099u);
}

}  // namespace
}  // namespace tarnel
