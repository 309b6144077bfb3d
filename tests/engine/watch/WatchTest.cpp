#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/watch/Watch.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/engine/watch/RecordingWatchView.h"

namespace tarnel {
namespace {

using Events = std::vector<std::string>;

const Events kRunningControls = {"text StartStop Stop", "enable Save 0", "enable Cycle 0"};
const Events kIdleControls = {"text StartStop Start", "enable Save 1", "enable Cycle 1"};

Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a watch shows of its target, all blank.
Events clearedTargetFields() {
    Events events;
    for (std::size_t f = 0; f <= static_cast<std::size_t>(kLastTargetField); ++f) {
        events.push_back("text " + fieldName(static_cast<WatchField>(f)) + " ");
    }
    return events;
}

// An accepted Start: the timer armed, nothing left of the last target, the running controls, the
// graph cleared on the reset scale.
Events started(const std::string& timer, const Events& scale) {
    return Events{timer} + clearedTargetFields() + kRunningControls + scale +
           Events{"clear", "redraw 0 0"};
}

class WatchTest : public ::testing::Test {
  protected:
    ScriptedPlatform::Process& editor(std::uint32_t pid = 42,
                                      const char* path = "/usr/bin/Editor") {
        ScriptedPlatform::Process& p = platform.addProcess(pid, path);
        p.kernelTime = 10000000;
        p.userTime = 20000000;
        p.memory.WorkingSetSize = 8192;
        p.memory.PeakWorkingSetSize = 8192;
        return p;
    }

    // Starts a Process-mode watch of the row with that identifier and takes the first cycle.
    void watchRow(std::int32_t pid) {
        view.selectedPid = pid;
        watch.start();
        watch.tick();
        view.take();
    }

    ScriptedPlatform platform;
    RecordingWatchView view;
    SampleHistory history;
    Watch watch{platform, view, history};
};

TEST_F(WatchTest, RefusedStartsOnlySayWhy) {
    // Cut to fit, a path would name another file, searched for in vain.
    const std::string tooLong = "/" + std::string(kPathCapacity - 1, 'a');
    const struct {
        WatchMode mode;
        std::string path;
        const char* message;
    } cases[] = {
        {WatchMode::Process, "/usr/bin/Editor", "box Process Not Selected."},
        {WatchMode::File, "", "box File Not Found."},
        {WatchMode::File, tooLong, "box File Path Too Long."},
    };
    SampleRecord kept;
    kept.time = 5;
    history.append(kept, GraphQuantity::Cpu);
    for (const auto& c : cases) {
        watch.setMode(c.mode);
        view.filePath = c.path;
        watch.start();
        EXPECT_EQ(view.take(), Events{c.message});
        EXPECT_FALSE(watch.state().running);
        EXPECT_EQ(watch.target().processId, -1);
        EXPECT_EQ(history.position(), 1);
        watch.tick();
        EXPECT_EQ(view.take(), Events{});
    }

    // A Process-mode watch does not need the path: it keeps none rather than a cut one.
    editor();
    watch.setMode(WatchMode::Process);
    view.selectedPid = 42;
    watch.start();
    EXPECT_TRUE(watch.state().running);
    EXPECT_STREQ(watch.target().filePath.data(), "");
}

TEST_F(WatchTest, AFileModeWatchFindsAProgramAtTheLongestPath) {
    std::string longest = "/opt";
    while (longest.size() < kPathCapacity - 1) {
        longest += "/d";
    }
    longest.resize(kPathCapacity - 1);
    longest.back() = 'x';  // a name, not a folder
    editor(4321, longest.c_str());
    watch.setMode(WatchMode::File);
    view.filePath = longest;
    watch.start();
    watch.tick();
    watch.tick();
    const Events shown = view.take();
    EXPECT_EQ(watch.target().processId, 4321);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "text ModulePath " + longest), shown.end());
}

TEST_F(WatchTest, TheFirstCycleShowsThePidAndTheSecondTheValues) {
    editor(42, "/usr/bin/Ed\titor");  // its TAB shown as an escape
    view.selectedPid = 42;
    view.cycle = 1000;
    platform.nowMs = 0xFFFFFFFF - 500;  // past 32 bits during the watch
    watch.start();
    EXPECT_EQ(view.take(), started("timer 1000", {"range 100", "text ScaleText 20% / div"}));
    EXPECT_TRUE(watch.state().running);

    watch.tick();
    EXPECT_EQ(view.take(), Events{"text Pid 42"});
    EXPECT_EQ(history.position(), 0);

    ScriptedPlatform::Process& p = *platform.findProcess(42);
    p.kernelTime += 25000000;
    p.memory.WorkingSetSize = 4096;
    platform.advance(3725000);
    view.now = 1700000042;
    watch.tick();
    ASSERT_EQ(history.position(), 1);
    const SampleRecord& r = history.records()[0];
    EXPECT_EQ(r.time, 1700000042);
    EXPECT_EQ(r.cpuKernel, 62);
    EXPECT_EQ(r.cpuUser, 0);
    EXPECT_DOUBLE_EQ(r.cpuKernelSeconds, 2.5);
    EXPECT_EQ(r.memDeltaUsage, -4096);
    const Events expected =
        Events{"text Pid 42", "text ModulePath /usr/bin/Ed\\titor", "text Elapsed 1:02:05"} +
        processValueEvents(r) + Events{"text ScaleText 20% / div", "point 0 0"};
    EXPECT_EQ(view.take(), expected);
    EXPECT_EQ(history.mainSeries()[0], 62);
    EXPECT_EQ(history.subSeries()[0], 62);

    // Percentages against the previous cycle, seconds against the baseline.
    p.kernelTime += 5000000;
    watch.tick();
    EXPECT_EQ(history.records()[1].cpuKernel, 12);
    EXPECT_DOUBLE_EQ(history.records()[1].cpuKernelSeconds, 3.0);
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST_F(WatchTest, ThePrecedingMachineRefreshIsCopiedIntoTheRecord) {
    editor();
    watchRow(42);
    view.machine.cpuTime = 80.5;
    view.machine.pagesInRate = 3.5;
    view.processors = 1;
    platform.findProcess(42)->userTime += 5000000;
    watch.tick();
    EXPECT_EQ(history.records()[0].perfCpu, 80.5);
    EXPECT_EQ(history.records()[0].perfPagesIn, 3.5);
    EXPECT_EQ(history.records()[0].cpuUser, 50);
}

TEST_F(WatchTest, AProcessModeWatchEndsWithItsTarget) {
    const struct {
        const char* name;
        int cyclesBeforeTheEnd;
    } cases[] = {{"already gone at the first cycle", 0}, {"after two records", 3}};
    for (const auto& c : cases) {
        editor();
        view.selectedPid = 42;
        watch.start();
        for (int i = 0; i < c.cyclesBeforeTheEnd; ++i) {
            watch.tick();
        }
        const std::int32_t position = history.position();
        view.take();

        platform.removeProcess(42);
        watch.tick();
        EXPECT_EQ(view.take(), Events{"text Pid 42"} + kIdleControls + Events{"kill"}) << c.name;
        EXPECT_FALSE(watch.state().running) << c.name;
        EXPECT_EQ(watch.target().processId, -1) << c.name;
        EXPECT_EQ(history.position(), position) << c.name;

        // A late timer message neither searches nor re-arms the timer.
        editor();
        watch.tick();
        EXPECT_EQ(view.take(), Events{}) << c.name;
    }
}

TEST_F(WatchTest, AFileModeWatchSearchesAndFollowsRestarts) {
    const char* path = "/opt/App/bin/app";
    watch.setMode(WatchMode::File);
    view.filePath = path;
    view.cycle = 500;
    watch.start();
    EXPECT_EQ(view.take(), started("timer 100", {"range 100", "text ScaleText 20% / div"}));

    // Not running yet: silent searches at the cycle.
    for (int i = 0; i < 2; ++i) {
        watch.tick();
        EXPECT_EQ(view.take(), Events{"timer 500"});
    }

    ScriptedPlatform::Process& first = editor(7, path);
    watch.tick();
    EXPECT_EQ(view.take(), (Events{"timer 500", "text Pid 7"}));
    first.kernelTime += 5000000;
    platform.advance(2000);
    watch.tick();
    EXPECT_DOUBLE_EQ(history.records()[0].cpuKernelSeconds, 0.5);
    view.take();

    platform.removeProcess(7);
    watch.tick();
    EXPECT_EQ(view.take(), Events{"text Pid 7"});
    EXPECT_TRUE(watch.state().running);
    EXPECT_EQ(watch.target().processId, -1);
    watch.tick();
    EXPECT_EQ(view.take(), Events{"timer 500"});

    // The restarted process gets its own baseline and start tick.
    ScriptedPlatform::Process& second = editor(9, path);
    second.kernelTime = 90000000;
    second.memory.WorkingSetSize = 1000;
    platform.advance(7000);
    watch.tick();
    EXPECT_EQ(view.take(), (Events{"timer 500", "text Pid 9"}));
    second.kernelTime += 1000000;
    platform.advance(3000);
    watch.tick();
    ASSERT_EQ(history.position(), 2);
    const SampleRecord& r = history.records()[1];
    EXPECT_DOUBLE_EQ(r.cpuKernelSeconds, 0.1);
    EXPECT_EQ(r.memDeltaUsage, 0);
    const Events shown = view.take();
    EXPECT_EQ(shown[1], "text ModulePath /opt/App/bin/app");
    EXPECT_EQ(shown[2], "text Elapsed 0:00:03");
    EXPECT_EQ(shown.back(), "point 1 0");
}

TEST_F(WatchTest, StartLeavesNothingOfTheLastTargetOnScreenOrInTheLog) {
    editor(42, "/usr/bin/Editor");
    watchRow(42);
    watch.tick();
    watch.stop();
    view.take();
    ASSERT_STREQ(watch.target().module.path.data(), "/usr/bin/Editor");

    const struct {
        const char* name;
        WatchMode mode;
        const char* timer;
    } cases[] = {{"a search that waits", WatchMode::File, "timer 100"},
                 {"a row whose process ended", WatchMode::Process, "timer 1000"}};
    for (const auto& c : cases) {
        watch.setMode(c.mode);
        view.filePath = "/usr/bin/NotRunning";
        view.selectedPid = 77;
        watch.start();
        EXPECT_EQ(view.take(), started(c.timer, {"range 100", "text ScaleText 20% / div"}))
            << c.name;
        EXPECT_STREQ(watch.target().module.path.data(), "") << c.name;
        watch.tick();
        watch.stop();
        view.take();
    }
}

TEST_F(WatchTest, ARowsNumberTakenByAnotherProcessIsAProcessThatEnded) {
    editor(42, "/usr/bin/Editor");
    const auto listedStart = static_cast<std::int64_t>(platform.findProcess(42)->creationTime);
    const struct {
        const char* name;
        bool reusedBeforeStart;
        int cyclesBeforeReuse;
    } cases[] = {{"before Start", true, 0}, {"after two records", false, 3}};
    for (const auto& c : cases) {
        editor(42, "/usr/bin/Editor");
        view.selectedPid = 42;
        view.selectedCreated =
            c.reusedBeforeStart ? listedStart
                                : static_cast<std::int64_t>(platform.findProcess(42)->creationTime);
        watch.start();
        for (int i = 0; i < c.cyclesBeforeReuse; ++i) {
            watch.tick();
        }
        const std::int32_t position = history.position();
        view.take();

        editor(42, "/usr/bin/Intruder");
        watch.tick();
        EXPECT_EQ(view.take(), Events{"text Pid 42"} + kIdleControls + Events{"kill"}) << c.name;
        EXPECT_FALSE(watch.state().running) << c.name;
        EXPECT_EQ(history.position(), position) << c.name;
        EXPECT_STRNE(watch.target().module.path.data(), "/usr/bin/Intruder") << c.name;
    }
}

TEST_F(WatchTest, AProcessVanishingWithinATickKeepsThePreviousValues) {
    ScriptedPlatform::Process& p = editor();
    watchRow(42);
    p.kernelTime += 5000000;
    p.memory.WorkingSetSize = 9000;
    watch.tick();

    p.kernelTime += 7000000;
    p.memory.WorkingSetSize = 1;
    p.queriesBeforeExit = 2;  // times and path are read, the process ends before the rest
    watch.tick();
    ASSERT_EQ(history.position(), 2);
    EXPECT_EQ(history.records()[1].cpuKernel, 17);
    EXPECT_DOUBLE_EQ(history.records()[1].cpuKernelSeconds, 1.2);
    EXPECT_EQ(history.records()[1].memUsage, 9000);
    view.take();

    watch.tick();
    EXPECT_EQ(view.take(), Events{"text Pid 42"} + kIdleControls + Events{"kill"});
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
        view.filePath = c.pathAtStart;
        watch.setMode(WatchMode::Process);
        watchRow(42);
        view.filePath = "/usr/bin/Other";
        editor(60, "/usr/bin/Other");
        watch.setMode(WatchMode::File);

        platform.removeProcess(42);
        watch.tick();
        EXPECT_EQ(view.take(), Events{"text Pid 42"}) << c.name;
        EXPECT_TRUE(watch.state().running) << c.name;

        editor(50, "/usr/bin/Editor");
        watch.tick();
        EXPECT_EQ(watch.target().processId, c.found) << c.name;
        watch.stop();
        view.take();
        platform.removeProcess(50);
        platform.removeProcess(60);
    }
}

TEST_F(WatchTest, StopKeepsTheHistoryAndTheNextStartClearsIt) {
    editor();
    watchRow(42);
    watch.tick();
    watch.tick();
    view.take();

    watch.stop();
    EXPECT_EQ(view.take(), kIdleControls + Events{"kill"});
    EXPECT_FALSE(watch.state().running);
    EXPECT_EQ(watch.target().processId, -1);
    EXPECT_EQ(history.position(), 2);
    watch.tick();
    EXPECT_EQ(view.take(), Events{});

    watch.start();
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(history.records()[0].time, 0);
    EXPECT_EQ(view.take(), started("timer 1000", {"range 100", "text ScaleText 20% / div"}));
    platform.findProcess(42)->kernelTime += 4000000;
    watch.tick();
    EXPECT_EQ(view.take(), Events{"text Pid 42"});  // a new baseline
    watch.tick();
    EXPECT_EQ(history.records()[0].cpuKernel, 0);
    EXPECT_EQ(history.records()[0].cpuKernelSeconds, 0.0);
}

TEST_F(WatchTest, AGrownCeilingReachesTheGraphBeforeTheNewPoint) {
    ScriptedPlatform::Process& p = editor();
    view.quantity = GraphQuantity::Memory;
    watchRow(42);
    p.memory.PeakWorkingSetSize = 3000000;
    watch.tick();
    Events shown = view.take();
    EXPECT_EQ(
        Events(shown.end() - 4, shown.end()),
        (Events{"range 5000000", "redraw -1 0", "text ScaleText 1,000,000 / div", "point 0 0"}));

    // The next watch starts on the reset ceiling, with its label.
    watch.stop();
    view.take();
    watch.start();
    EXPECT_EQ(view.take(), started("timer 1000", {"range 1000", "text ScaleText 200 / div"}));

    // Without a chosen quantity neither Start nor the tick touches the scale.
    watch.stop();
    view.quantity = static_cast<GraphQuantity>(-1);
    watch.start();
    EXPECT_EQ(view.take(), (kIdleControls + Events{"kill"} + started("timer 1000", {})));
    watch.tick();
    view.take();
    watch.tick();
    shown = view.take();
    EXPECT_EQ(shown.back(), "point 0 0");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& e) {
                                return e.rfind("text ScaleText", 0) == 0 ||
                                       e.rfind("range", 0) == 0 || e.rfind("redraw", 0) == 0;
                            }),
              0);
}

}  // namespace
}  // namespace tarnel
