/*
 * Drives a Watch over a ScriptedPlatform, whose processes carry figures, start times and parents
 * under a millisecond clock the test advances, and reads each Start and tick back as event text
 * through describe. A refused Start leaves the history and target alone; an accepted one arms a
 * timer and resets the history and scale. The first tick that finds a target takes a baseline, and
 * later ticks append records until the target is gone. A Process-mode watch then ends, while a
 * File-mode watch searches again for the path taken at start. A tree watch also sums and counts
 * the target's descendants.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/watch/Watch.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/engine/watch/ScriptedWatchOwner.h"

namespace tarnel {
namespace {

// Joins two event lists, so an expected sequence can read as a timer line followed by kCpuScale.
Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The scale of a watch of the processor's usage, at its reset ceiling.
const Events kCpuScale = {"range 100", "scale 20% / div"};

class WatchTest : public ::testing::Test {
  protected:
    // Figures are in nanoseconds: 1 s kernel and 2 s user, with 8192 resident. The returned
    // reference lets a test change them between ticks.
    ScriptedPlatform::Process& editor(std::uint32_t pid = 42,
                                      const char* path = "/usr/bin/Editor") {
        ScriptedPlatform::Process& p = platform.addProcess(pid, path);
        p.figures.kernelNs = 1000000000;
        p.figures.userNs = 2000000000;
        p.figures.resident = 8192;
        p.figures.residentPeak = 8192;
        return p;
    }

    // Starts a Process-mode watch of the row with that identifier and takes the first cycle.
    void watchRow(std::int32_t pid) {
        // One start and one tick leave only a baseline, so the next tick appends record 0.
        owner.selectedPid = pid;
        watch.start();
        watch.tick();
    }

    Events start() { return describe(watch.start()); }
    Events tick() { return describe(watch.tick()); }

    ScriptedPlatform platform;
    ScriptedWatchOwner owner;
    SampleHistory history;
    // Declared last, so the platform, owner and history it refers to are constructed before it.
    Watch watch{platform, owner, history};
};

// A record appended beforehand shows that a refused start neither clears the history nor adds to
// it. The tick after the refusal reports nothing at all.
TEST_F(WatchTest, RefusedStartsOnlySayWhy) {
    // Cut to fit, a path would name another file, searched for in vain.
    const std::string tooLong = "/" + std::string(kPathCapacity - 1, 'a');
    // No row is selected yet, so the Process case is refused. tooLong is kPathCapacity characters,
    // one more than the longest path the next test accepts.
    const struct {
        WatchMode mode;
        std::string path;
        const char* message;
    } cases[] = {
        {WatchMode::Process, "/usr/bin/Editor", "refused ProcessNotSelected"},
        {WatchMode::File, "", "refused FileNotFound"},
        {WatchMode::File, tooLong, "refused PathTooLong"},
    };
    SampleRecord kept;
    kept.time = 5;
    history.append(kept, GraphQuantity::Cpu);
    for (const auto& c : cases) {
        watch.setMode(c.mode);
        owner.filePath = c.path;
        EXPECT_EQ(start(), Events{c.message});
        EXPECT_FALSE(watch.state().running);
        EXPECT_EQ(watch.target().processId, -1);
        EXPECT_EQ(history.position(), 1);
        EXPECT_EQ(tick(), Events{});
    }

    // A Process-mode watch does not need the path: it keeps none rather than a cut one.
    editor();
    // owner.filePath still holds tooLong from the last case, yet this start succeeds.
    watch.setMode(WatchMode::Process);
    owner.selectedPid = 42;
    watch.start();
    EXPECT_TRUE(watch.state().running);
    EXPECT_STREQ(watch.target().filePath.data(), "");
}

TEST_F(WatchTest, AFileModeWatchFindsAProgramAtTheLongestPath) {
    std::string longest = "/opt";
    // Grows by "/d" until the limit, then resize cuts it to exactly kPathCapacity - 1 characters.
    while (longest.size() < kPathCapacity - 1) {
        longest += "/d";
    }
    longest.resize(kPathCapacity - 1);
    longest.back() = 'x';  // a name, not a folder
    editor(4321, longest.c_str());
    watch.setMode(WatchMode::File);
    owner.filePath = longest;
    watch.start();
    // The tick after a File-mode start re-arms the timer at the 1000 ms cycle and takes the
    // baseline; the tick after that records.
    EXPECT_EQ(tick(), (Events{"timer 1000", "baseline 4321"}));
    EXPECT_EQ(watch.tick().event, TickEvent::Record);
    EXPECT_EQ(watch.target().module.path.data(), longest);
}

TEST_F(WatchTest, TheFirstCycleShowsThePidAndTheSecondTheValues) {
    // The tab in the path checks that the path comes back verbatim in the target's module path.
    editor(42, "/usr/bin/Ed\titor");
    owner.selectedPid = 42;
    owner.cycle = 1000;
    platform.nowMs = 0xFFFFFFFF - 500;  // past 32 bits during the watch
    // A Process-mode start arms the timer at the cycle itself.
    EXPECT_EQ(start(), Events{"timer 1000"} + kCpuScale);
    EXPECT_TRUE(watch.state().running);

    EXPECT_EQ(tick(), Events{"baseline 42"});
    EXPECT_EQ(history.position(), 0);

    ScriptedPlatform::Process& p = *platform.findProcess(42);
    // Adding 2.5 s gives 25,000,000 units, which over the nominal 1000 ms cycle on 4 processors is
    // 62 %, although 3,725,000 ms really pass. The clock crosses 32 bits, yet the elapsed time
    // still reads 3725 s.
    p.figures.kernelNs += 2500000000;
    // Resident drops from 8192 to 4096, so the memory delta against the baseline is -4096.
    p.figures.resident = 4096;
    platform.advance(3725000);
    owner.now = 1700000042;
    // No ceiling was raised, so there is a scale line but no range or redraw line.
    EXPECT_EQ(tick(), (Events{"record 42 after 3725 s", "scale 20% / div", "point 0 0"}));
    ASSERT_EQ(history.position(), 1);
    const SampleRecord& r = history.records()[0];
    EXPECT_EQ(r.time, 1700000042);
    EXPECT_EQ(r.cpuKernel, 62);
    EXPECT_EQ(r.cpuUser, 0);
    EXPECT_DOUBLE_EQ(r.cpuKernelSeconds, 2.5);
    EXPECT_EQ(r.memDeltaUsage, -4096);
    EXPECT_STREQ(watch.target().module.path.data(), "/usr/bin/Ed\titor");
    // With user time at 0, both series read 62.
    EXPECT_EQ(history.mainSeries()[0], 62);
    EXPECT_EQ(history.subSeries()[0], 62);

    // Percentages against the previous cycle, seconds against the baseline.
    p.figures.kernelNs += 500000000;
    watch.tick();
    EXPECT_EQ(history.records()[1].cpuKernel, 12);
    EXPECT_DOUBLE_EQ(history.records()[1].cpuKernelSeconds, 3.0);
    // The target is opened once and read through from cycle to cycle until the watch stops.
    EXPECT_EQ(p.opens, 1u);
    EXPECT_EQ(platform.openHandles(), 1);
    watch.stop();
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST_F(WatchTest, ThePrecedingMachineRefreshIsCopiedIntoTheRecord) {
    editor();
    watchRow(42);
    owner.machine.cpuTime = 80.5;
    owner.machine.pagesInRate = 3.5;
    // With one processor, 0.5 s of user time over 1000 ms is 50 %. Machine figures set after the
    // baseline reach the record.
    owner.processors = 1;
    platform.findProcess(42)->figures.userNs += 500000000;
    watch.tick();
    EXPECT_EQ(history.records()[0].perfCpu, 80.5);
    EXPECT_EQ(history.records()[0].perfPagesIn, 3.5);
    EXPECT_EQ(history.records()[0].cpuUser, 50);
}

TEST_F(WatchTest, AProcessModeWatchEndsWithItsTarget) {
    // Zero ticks means the target is already gone at the first cycle; three ticks are the baseline
    // and two records.
    const struct {
        const char* name;
        int cyclesBeforeTheEnd;
    } cases[] = {{"already gone at the first cycle", 0}, {"after two records", 3}};
    for (const auto& c : cases) {
        editor();
        owner.selectedPid = 42;
        watch.start();
        for (int i = 0; i < c.cyclesBeforeTheEnd; ++i) {
            watch.tick();
        }
        // Saved so the checks below can show that the ending tick appends nothing.
        const std::int32_t position = history.position();

        platform.removeProcess(42);
        EXPECT_EQ(tick(), Events{"gone 42, ended"}) << c.name;
        EXPECT_FALSE(watch.state().running) << c.name;
        EXPECT_EQ(watch.target().processId, -1) << c.name;
        EXPECT_EQ(history.position(), position) << c.name;

        // A late timer message neither searches nor re-arms the timer.
        editor();
        // The process is back, but the stopped watch ignores the tick.
        EXPECT_EQ(tick(), Events{}) << c.name;
    }
}

TEST_F(WatchTest, AFileModeWatchSearchesAndFollowsRestarts) {
    const char* path = "/opt/App/bin/app";
    watch.setMode(WatchMode::File);
    owner.filePath = path;
    owner.cycle = 500;
    // A File-mode start arms a 100 ms timer; each search tick then re-arms it at the 500 ms cycle.
    EXPECT_EQ(start(), Events{"timer 100"} + kCpuScale);

    // Not running yet: silent searches at the cycle.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tick(), (Events{"timer 500", "searching"}));
    }

    ScriptedPlatform::Process& first = editor(7, path);
    EXPECT_EQ(tick(), (Events{"timer 500", "baseline 7"}));
    first.figures.kernelNs += 500000000;
    platform.advance(2000);
    watch.tick();
    // The record shows 0.5 s of kernel time since the baseline, however much clock time passed.
    EXPECT_DOUBLE_EQ(history.records()[0].cpuKernelSeconds, 0.5);

    platform.removeProcess(7);
    // This tick re-arms nothing and clears the process identifier, but the watch keeps running.
    EXPECT_EQ(tick(), Events{"gone 7, searching again"});
    EXPECT_TRUE(watch.state().running);
    EXPECT_EQ(watch.target().processId, -1);
    EXPECT_EQ(tick(), (Events{"timer 500", "searching"}));

    // The restarted process gets its own baseline and start tick.
    ScriptedPlatform::Process& second = editor(9, path);
    // The 9 s of kernel time and the 7000 ms before this tick fall into the new baseline. After
    // 0.1 s more and 3000 ms, the record reads 0.1 s, 3 s and a memory delta of 0, at index 1
    // after the first process's record.
    second.figures.kernelNs = 9000000000;
    second.figures.resident = 1000;
    platform.advance(7000);
    EXPECT_EQ(tick(), (Events{"timer 500", "baseline 9"}));
    second.figures.kernelNs += 100000000;
    platform.advance(3000);
    EXPECT_EQ(tick(), (Events{"record 9 after 3 s", "scale 20% / div", "point 1 0"}));
    ASSERT_EQ(history.position(), 2);
    const SampleRecord& r = history.records()[1];
    EXPECT_DOUBLE_EQ(r.cpuKernelSeconds, 0.1);
    EXPECT_EQ(r.memDeltaUsage, 0);
    EXPECT_STREQ(watch.target().module.path.data(), "/opt/App/bin/app");
}

// After a stop the last module path stays visible, and each kind of start below, even one whose
// target is absent, clears it.
TEST_F(WatchTest, StartLeavesNothingOfTheLastTargetOnScreenOrInTheLog) {
    editor(42, "/usr/bin/Editor");
    watchRow(42);
    watch.tick();
    watch.stop();
    ASSERT_STREQ(watch.target().module.path.data(), "/usr/bin/Editor");

    const struct {
        const char* name;
        WatchMode mode;
        const char* timer;
    } cases[] = {{"a search that waits", WatchMode::File, "timer 100"},
                 {"a row whose process ended", WatchMode::Process, "timer 1000"}};
    for (const auto& c : cases) {
        watch.setMode(c.mode);
        owner.filePath = "/usr/bin/NotRunning";
        owner.selectedPid = 77;
        // Neither pid 77 nor the path is running, yet neither start is refused: File mode waits
        // with its 100 ms timer and Process mode arms at the cycle.
        EXPECT_EQ(start(), Events{c.timer} + kCpuScale) << c.name;
        EXPECT_STREQ(watch.target().module.path.data(), "") << c.name;
        watch.tick();
        watch.stop();
    }
}

// The row's start time decides identity. A process under the same number with another start time
// counts as the row's process ending, and nothing of it is recorded.
TEST_F(WatchTest, ARowsNumberTakenByAnotherProcessIsAProcessThatEnded) {
    editor(42, "/usr/bin/Editor");
    const auto listedStart = static_cast<std::int64_t>(platform.findProcess(42)->startTime);
    const struct {
        const char* name;
        bool reusedBeforeStart;
        int cyclesBeforeReuse;
    } cases[] = {{"before Start", true, 0}, {"after two records", false, 3}};
    for (const auto& c : cases) {
        editor(42, "/usr/bin/Editor");
        owner.selectedPid = 42;
        // In the first case the start time is the one listed before editor was called again for
        // pid 42, so the row does not match even at the first tick.
        owner.selectedCreated =
            c.reusedBeforeStart ? listedStart
                                : static_cast<std::int64_t>(platform.findProcess(42)->startTime);
        watch.start();
        for (int i = 0; i < c.cyclesBeforeReuse; ++i) {
            watch.tick();
        }
        const std::int32_t position = history.position();

        // Another process takes number 42.
        editor(42, "/usr/bin/Intruder");
        EXPECT_EQ(tick(), Events{"gone 42, ended"}) << c.name;
        EXPECT_FALSE(watch.state().running) << c.name;
        EXPECT_EQ(history.position(), position) << c.name;
        EXPECT_STRNE(watch.target().module.path.data(), "/usr/bin/Intruder") << c.name;
    }
}

// When the times are read but the process ends before the other figures, the record keeps the
// previous values for those figures.
TEST_F(WatchTest, AProcessVanishingWithinATickKeepsThePreviousValues) {
    ScriptedPlatform::Process& p = editor();
    watchRow(42);
    p.figures.kernelNs += 500000000;
    p.figures.resident = 9000;
    watch.tick();

    p.figures.kernelNs += 700000000;
    p.figures.resident = 1;
    p.queriesBeforeExit = 2;  // the path and the times are read, the process ends before the rest
    watch.tick();
    ASSERT_EQ(history.position(), 2);
    // Adding 0.7 s gives 7,000,000 of 40,000,000 units, or 17.5 %, truncated to 17. Seconds are
    // 0.5 + 0.7 = 1.2, and memory stays at the earlier 9000 rather than 1.
    EXPECT_EQ(history.records()[1].cpuKernel, 17);
    EXPECT_DOUBLE_EQ(history.records()[1].cpuKernelSeconds, 1.2);
    EXPECT_EQ(history.records()[1].memUsage, 9000);

    EXPECT_EQ(tick(), Events{"gone 42, ended"});
    // The tick that finds the process gone also closes its handle.
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST_F(WatchTest, ASwitchToFileModeBeforeTheTargetEndsKeepsSearchingForThePathTakenAtStart) {
    const struct {
        const char* name;
        const char* pathAtStart;
        std::int32_t found;
    } cases[] = {{"a path", "/usr/bin/Editor", 50}, {"an empty path", "", -1}};
    for (const auto& c : cases) {
        editor();
        owner.filePath = c.pathAtStart;
        watch.setMode(WatchMode::Process);
        watchRow(42);
        owner.filePath = "/usr/bin/Other";
        editor(60, "/usr/bin/Other");
        // The mode switch during a running watch decides what happens once the target is gone.
        watch.setMode(WatchMode::File);

        platform.removeProcess(42);
        EXPECT_EQ(tick(), Events{"gone 42, searching again"}) << c.name;
        EXPECT_TRUE(watch.state().running) << c.name;

        editor(50, "/usr/bin/Editor");
        watch.tick();
        EXPECT_EQ(watch.target().processId, c.found) << c.name;
        watch.stop();
        platform.removeProcess(50);
        platform.removeProcess(60);
    }
}

TEST_F(WatchTest, StopKeepsTheHistoryAndTheNextStartClearsIt) {
    editor();
    watchRow(42);
    watch.tick();
    watch.tick();

    watch.stop();
    EXPECT_FALSE(watch.state().running);
    EXPECT_EQ(watch.target().processId, -1);
    EXPECT_EQ(history.position(), 2);
    EXPECT_EQ(tick(), Events{});

    // The next start empties the history, back to position 0 and a first record whose time is 0.
    EXPECT_EQ(start(), Events{"timer 1000"} + kCpuScale);
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(history.records()[0].time, 0);
    // Time added before the baseline is absorbed by it, so the first record shows 0 % and 0 s.
    platform.findProcess(42)->figures.kernelNs += 400000000;
    EXPECT_EQ(tick(), Events{"baseline 42"});
    watch.tick();
    EXPECT_EQ(history.records()[0].cpuKernel, 0);
    EXPECT_EQ(history.records()[0].cpuKernelSeconds, 0.0);
}

TEST_F(WatchTest, AGrownCeilingReachesTheGraphBeforeTheNewPoint) {
    ScriptedPlatform::Process& p = editor();
    owner.quantity = GraphQuantity::Memory;
    watchRow(42);
    // A peak of 3,000,000 raises the memory ceiling to 5,000,000. The range and redraw lines come
    // before the label and the point.
    p.figures.residentPeak = 3000000;
    EXPECT_EQ(tick(), (Events{"record 42 after 0 s", "range 5000000", "redraw -1 0",
                              "scale 1,000,000 / div", "point 0 0"}));

    // The next watch starts on the reset ceiling, with its label.
    watch.stop();
    // Each label shown here is a fifth of its range: 20 of 100, 200 of 1000, and 1,000,000 of
    // 5,000,000.
    EXPECT_EQ(start(), (Events{"timer 1000", "range 1000", "scale 200 / div"}));

    // Without a chosen quantity neither Start nor the tick touches the scale.
    watch.stop();
    // Cast from -1, the quantity matches no named value.
    owner.quantity = static_cast<GraphQuantity>(-1);
    EXPECT_EQ(start(), Events{"timer 1000"});
    EXPECT_EQ(tick(), Events{"baseline 42"});
    EXPECT_EQ(tick(), (Events{"record 42 after 0 s", "point 0 0"}));
}

}  // namespace
}  // namespace tarnel

namespace tarnel {
namespace {

TEST_F(WatchTest, ATreeWatchSumsItsProcessesCountsThemAndFollowsTheFilesNextTree) {
    const char* path = "/opt/App/bin/app";
    watch.setMode(WatchMode::File);
    watch.setTree(true);
    owner.filePath = path;
    start();
    ScriptedPlatform::Process& root = editor(7, path);
    // Pid 8 is a child of root 7, so the baseline covers both processes.
    editor(8, "/bin/sh").parentPid = 7;
    EXPECT_EQ(tick(), (Events{"timer 1000", "baseline 7"}));

    // A new child of the tree is counted from the cycle after it appears.
    ScriptedPlatform::Process& child = editor(12, "/bin/cc");
    // Pid 12 joins under 8 after the baseline. The first record still counts 2 processes, 0.3 s of
    // user time and 2 × 8192 resident.
    child.parentPid = 8;
    platform.findProcess(8)->figures.userNs += 300000000;
    platform.advance(1000);
    watch.tick();
    EXPECT_EQ(history.records()[0].processCount, 2);
    EXPECT_DOUBLE_EQ(history.records()[0].cpuUserSeconds, 0.3);
    EXPECT_EQ(history.records()[0].memUsage, 2 * 8192);
    platform.advance(1000);
    watch.tick();
    // Once counted, pid 12 adds its whole 2 s of user time to the 0.3 s, giving 2.3 s, and a third
    // 8192.
    EXPECT_EQ(history.records()[1].processCount, 3);
    EXPECT_DOUBLE_EQ(history.records()[1].cpuUserSeconds, 2.3);
    EXPECT_EQ(history.records()[1].memUsage, 3 * 8192);

    // The root ends and, its descendants gone, the tree with it; the next one is followed.
    root.ended = true;
    platform.removeProcess(8);
    platform.removeProcess(12);
    watch.tick();
    // Root 7 is marked ended but still listed, so this record counts it alone; the next tick
    // reports it gone.
    EXPECT_EQ(history.records()[2].processCount, 1);
    EXPECT_EQ(tick(), Events{"gone 7, searching again"});
    platform.removeProcess(7);
    editor(9, path);
    // The new process 9 at the same path gets its own baseline, so its first record has 1 process
    // and 0 s.
    EXPECT_EQ(tick(), (Events{"timer 1000", "baseline 9"}));
    platform.advance(1000);
    watch.tick();
    EXPECT_EQ(history.records()[3].processCount, 1);
    EXPECT_DOUBLE_EQ(history.records()[3].cpuUserSeconds, 0);
    EXPECT_STREQ(watch.target().module.path.data(), path);

    // Without the flag a record counts no processes.
    watch.stop();
    watch.setTree(false);
    start();
    watch.tick();
    watch.tick();
    // With the tree flag off, processCount stays 0.
    EXPECT_EQ(history.records()[0].processCount, 0);
}

}  // namespace
}  // namespace tarnel
