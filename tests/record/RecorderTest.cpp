// The record against the scripted platform and a scripted clock: what it writes, when it takes
// the machine figures, and how each way of ending ends it.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/watch/WatchTexts.h"
#include "record/LiveLines.h"
#include "record/Recorder.h"
#include "tests/record/ScriptedRecordClock.h"

namespace tarnel::record {
namespace {

constexpr const char* kProgram = "/opt/app/bin/server";

std::vector<std::vector<std::string>> rows(const std::string& log) {
    std::vector<std::vector<std::string>> result;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(line.ends_with('\r')) << line;
        line.pop_back();
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, '\t');) {
            cells.push_back(cell);
        }
        result.push_back(cells);
    }
    return result;
}

class RecorderTest : public ::testing::Test {
  protected:
    // A disk that reads 1.25 MB/s and is a quarter busy, however far apart (in steps of 100 ms)
    // the machine samples are.
    RecorderTest() {
        platform.machine.disks = std::vector<DiskCounters>{{true, 0, 0, 0}};
        platform.onSampleMachine = [this](MachineSample& next) {
            DiskCounters& disk = (*next.disks)[0];
            disk.sectorsRead = platform.nowMs / 100 * 256;
            disk.ioTicksMs = platform.nowMs / 4;
        };
    }

    // A process whose user time grows by 10 ms and whose reads by 1000 bytes at each reading.
    ScriptedPlatform::Process& busy(std::uint32_t pid) {
        ScriptedPlatform::Process& p = platform.addProcess(pid, kProgram);
        p.onSample = [](ScriptedPlatform::Process& q) {
            q.figures.userNs += 10000000;
            q.figures.readBytes += 1000;
        };
        return p;
    }

    RecordOutcome run(RecordOptions options) {
        Recorder recorder(platform, clock, options, &log, &live);
        return recorder.run();
    }

    ScriptedPlatform platform;
    ScriptedRecordClock clock{platform};
    KeptLines log;
    KeptLines live;
};

TEST_F(RecorderTest, TakesTheBaselineAtTheStartAndTheMachineFiguresBeforeTheFirstSample) {
    busy(300);
    RecordOptions options;
    options.pid = 300;
    options.cycleMs = 100;
    options.count = 25;

    const RecordOutcome outcome = run(options);
    EXPECT_EQ(outcome.end, RecordEnd::Done);
    EXPECT_EQ(outcome.samples, 25);
    const auto lines = rows(log.text);
    ASSERT_EQ(lines.size(), 25U);
    // The baseline at 0, sample n at n × 100 ms; the first refresh with the first sample.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][0], std::to_string(i + 1));
        EXPECT_EQ(lines[i][24], "1.250") << "row " << i + 1;  // Perf.Disk Read
        EXPECT_EQ(lines[i][26], "25.0") << "row " << i + 1;   // Perf.Disk Active
        EXPECT_EQ(lines[i][27], "2048") << "row " << i + 1;   // Perf.Physical Memory
        EXPECT_EQ(lines[i][19], formatThousands(static_cast<std::int64_t>(i + 1) * 1000))
            << "row " << i + 1;  // IO Delta Read
    }
    EXPECT_EQ(clock.now, 2500);

    // Titles before lines 1 and 21 only.
    std::istringstream liveIn(live.text);
    std::vector<std::string> liveLines;
    for (std::string l; std::getline(liveIn, l);) {
        liveLines.push_back(l + "\n");
    }
    ASSERT_EQ(liveLines.size(), 27U);
    EXPECT_EQ(liveLines[0], liveTitle());
    EXPECT_EQ(liveLines[21], liveTitle());
    EXPECT_TRUE(liveLines[22].starts_with("     21  "));
}

TEST_F(RecorderTest, ATreeRecordSumsItsProcessesAndCountsThemLast) {
    busy(300);
    busy(301).parentPid = 300;
    RecordOptions options;
    options.pid = 300;
    options.cycleMs = 100;
    options.count = 3;
    options.tree = true;
    // The child, re-parented out of the tree, ends after the second sample.
    clock.onTime = [this](std::int64_t now) {
        if (now >= 250) {
            platform.removeProcess(301);
        } else if (now >= 150) {
            platform.findProcess(301)->parentPid = 1;
        }
    };

    EXPECT_EQ(run(options).samples, 3);
    const auto lines = rows(log.text);
    ASSERT_EQ(lines.size(), 3U);
    const char* counts[] = {"2", "2", "1"};
    const char* readDeltas[] = {"2,000", "4,000", "5,000"};  // the child's stay once it ended
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 32U) << "row " << i + 1;
        EXPECT_EQ(lines[i][31], counts[i]) << "row " << i + 1;
        EXPECT_EQ(lines[i][19], readDeltas[i]) << "row " << i + 1;  // IO Delta Read
    }
    EXPECT_TRUE(live.text.starts_with(liveTitle(true))) << live.text;
}

// The record's command ends and is not reaped yet: a tree's record reads it once more, with
// what it and the children it reaped used to the end; a lone process without its executable
// can no longer be read.
TEST_F(RecorderTest, ACommandThatEndsIsSampledOnceMoreWhenItsTreeIsRecorded) {
    for (const bool tree : {true, false}) {
        SCOPED_TRACE(tree);
        platform.removeProcess(300);
        log.text.clear();
        busy(300);
        RecordOptions options;
        options.pid = 300;
        options.cycleMs = 100;
        options.tree = tree;
        clock.now = 0;
        clock.commandEndsAt = 250;
        clock.onTime = [this](std::int64_t now) {
            if (ScriptedPlatform::Process* root = platform.findProcess(300);
                now >= 250 && root != nullptr && !root->ended) {
                root->ended = true;
                root->figures.userNs += 500'000'000;
                root->figures.childUserNs += 1'000'000'000;
            }
        };
        const RecordOutcome outcome = run(options);
        EXPECT_EQ(outcome.end, RecordEnd::TargetEnded);
        const auto lines = rows(log.text);
        ASSERT_EQ(lines.size(), tree ? 3U : 2U);
        if (tree) {
            // CPU[S]: the row before, then the burst and the reaped child's second and a half.
            EXPECT_EQ(lines[1][5], "0.020");
            EXPECT_EQ(lines[2][5], "1.520");
            EXPECT_EQ(lines[2][31], "1");
        }
    }
}

// A command the record started is measured from its start: what it used before the first
// reading counts; a process found running is measured from the first reading.
TEST_F(RecorderTest, ACommandIsMeasuredFromItsStartAProcessFromItsFirstReading) {
    for (const bool command : {true, false}) {
        SCOPED_TRACE(command);
        platform.removeProcess(300);
        log.text.clear();
        busy(300).figures.userNs = 2'000'000'000;
        RecordOptions options;
        options.pid = 300;
        options.cycleMs = 100;
        options.count = 1;
        if (command) {
            options.command = {"/usr/bin/make"};
        }
        run(options);
        const auto lines = rows(log.text);
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0][5], command ? "2.020" : "0.010");  // CPU[S]
    }
}

TEST_F(RecorderTest, EndsWithItsDurationWithTheProcessOrWithAStopSignal) {
    const struct {
        const char* name;
        std::optional<std::int64_t> forMs;
        std::optional<std::int64_t> stopAt;
        std::optional<std::int64_t> endsAt;  // the process
        RecordEnd end;
        std::int64_t samples;
    } cases[] = {
        // The baseline at 0, then one sample per second; one due at the end is taken.
        {"duration", 3500, std::nullopt, std::nullopt, RecordEnd::Done, 3},
        {"duration of whole cycles", 3000, std::nullopt, std::nullopt, RecordEnd::Done, 3},
        {"duration of one cycle", 1000, std::nullopt, std::nullopt, RecordEnd::Done, 1},
        {"duration short of a cycle", 999, std::nullopt, std::nullopt, RecordEnd::Done, 0},
        {"signal", std::nullopt, 4500, std::nullopt, RecordEnd::Interrupted, 4},
        // The baseline and two samples, then gone.
        {"process", std::nullopt, std::nullopt, 2500, RecordEnd::TargetEnded, 2},
    };
    for (const auto& c : cases) {
        ScriptedPlatform fresh;
        ScriptedRecordClock freshClock(fresh);
        freshClock.stopAt = c.stopAt;
        fresh.addProcess(300, kProgram);
        freshClock.onTime = [&](std::int64_t now) {
            if (c.endsAt && now >= *c.endsAt) {
                fresh.removeProcess(300);
            }
        };
        KeptLines kept;
        RecordOptions options;
        options.pid = 300;
        options.forMs = c.forMs;
        const RecordOutcome outcome = Recorder(fresh, freshClock, options, &kept, nullptr).run();
        EXPECT_EQ(outcome.end, c.end) << c.name;
        EXPECT_EQ(outcome.samples, c.samples) << c.name;
        EXPECT_EQ(rows(kept.text).size(), static_cast<std::size_t>(c.samples)) << c.name;
    }
}

TEST_F(RecorderTest, AFileTargetIsFollowedAcrossARestartAsOneSeries) {
    RecordOptions options;
    options.file = kProgram;
    options.cycleMs = 100;
    options.forMs = 3000;
    clock.onTime = [&](std::int64_t now) {
        if (now == 500) {
            busy(300);
        } else if (now == 1100) {
            platform.removeProcess(300);
        } else if (now == 2000) {
            busy(301);
        }
    };

    const RecordOutcome outcome = run(options);
    EXPECT_EQ(outcome.end, RecordEnd::Done);
    const auto lines = rows(log.text);
    // Found at 500 with its baseline, 5 samples; gone at 1100; the new one found at 2000, 10
    // samples until 3000.
    ASSERT_EQ(lines.size(), 5U + 10U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][0], std::to_string(i + 1));
    }
    EXPECT_EQ(lines[4][19], "5,000");  // IO Delta Read of the first process's last sample
    EXPECT_EQ(lines[5][19], "1,000");  // the new process starts from its own baseline
}

// A stop signal that comes while a sink waits (a full pipe) ends the record as one between
// samples does.
TEST(Recorder, AFailedWriteEndsTheRecordAndNamesTheFailureAStoppedOneEndsItAsASignal) {
    for (const Written failing : {Written::Failed, Written::Stopped}) {
        ScriptedPlatform platform;
        ScriptedRecordClock clock(platform);
        platform.addProcess(300, kProgram);
        KeptLines log;
        log.failAfter = 3;
        log.failing = failing;
        RecordOptions options;
        options.pid = 300;
        const RecordOutcome outcome = Recorder(platform, clock, options, &log, nullptr).run();
        const bool failed = failing == Written::Failed;
        EXPECT_EQ(outcome.end, failed ? RecordEnd::OutputFailed : RecordEnd::Interrupted);
        EXPECT_EQ(outcome.message, failed ? log.failure() : "");
        EXPECT_EQ(rows(log.text).size(), 3U);
        EXPECT_EQ(clock.now, 4000);
    }
}

}  // namespace
}  // namespace tarnel::record
