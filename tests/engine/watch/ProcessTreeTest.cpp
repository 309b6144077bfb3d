#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/watch/ProcessTree.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

constexpr std::uint64_t kMs = 1000000;  // ns

// The steps of a table's cases reach the fixture's world.
class ProcessTreeTest : public ::testing::Test {
  public:
    void SetUp() override {
        platform.addProcess(1, "/sbin/init");
        addChild(10, 1, 100);  // the root
    }

    // A running process of parent that used userMs of processor time.
    ScriptedPlatform::Process& addChild(std::uint32_t pid, std::uint32_t parent,
                                        std::uint64_t userMs) {
        ScriptedPlatform::Process& p = platform.addProcess(pid, "/bin/work");
        p.parentPid = parent;
        p.figures.userNs = userMs * kMs;
        return p;
    }
    ScriptedPlatform::Process& process(std::uint32_t pid) { return *platform.findProcess(pid); }
    // parent reaps child: its children's time takes the child's own and its children's.
    void reap(std::uint32_t parent, std::uint32_t child) {
        const ProcessFigures& c = process(child).figures;
        process(parent).figures.childUserNs += c.userNs + c.childUserNs;
        process(parent).figures.readBytes += c.readBytes;
        platform.removeProcess(child);
    }

    void start() {
        tree.reset({10, process(10).startTime});
        ASSERT_TRUE(read());
    }
    bool read() { return tree.read(platform, sample); }
    std::int64_t cpuMs() const { return (sample.kernelTime + sample.userTime) / 10000; }

    ScriptedPlatform platform;
    ProcessTree tree;
    ProcessSample sample;
};

TEST_F(ProcessTreeTest, DescendantsJoinAtOnceAtTheStartAndLaterFromTheCycleAfterTheyAppear) {
    addChild(11, 10, 20);
    addChild(12, 11, 3);   // a grandchild already there
    addChild(20, 1, 500);  // not of the tree
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(tree.processCount(), 3);
    EXPECT_EQ(cpuMs(), 123);

    // A new child whose own child has the lower identifier: both join, after this reading.
    addChild(40, 10, 7);
    addChild(30, 40, 9);
    addChild(41, 20, 1000);
    ASSERT_TRUE(read());
    EXPECT_EQ(tree.processCount(), 3);
    EXPECT_EQ(cpuMs(), 123);
    ASSERT_TRUE(read());
    EXPECT_EQ(tree.processCount(), 5);
    EXPECT_EQ(cpuMs(), 139);
}

TEST_F(ProcessTreeTest, ADescendantReParentedAwayIsFollowedWhileItLives) {
    addChild(11, 10, 20);
    ASSERT_NO_FATAL_FAILURE(start());
    process(11).parentPid = 1;
    process(11).figures.userNs = 50 * kMs;
    ASSERT_TRUE(read());
    EXPECT_EQ(tree.processCount(), 2);
    EXPECT_EQ(cpuMs(), 150);
    // Its children still join.
    addChild(12, 11, 5);
    ASSERT_TRUE(read());
    ASSERT_TRUE(read());
    EXPECT_EQ(tree.processCount(), 3);
    EXPECT_EQ(cpuMs(), 155);
    // Reaped by a process outside the tree, it keeps the time it was last seen with.
    platform.removeProcess(12);
    platform.removeProcess(11);
    ASSERT_TRUE(read());
    EXPECT_EQ(tree.processCount(), 1);
    EXPECT_EQ(cpuMs(), 155);
}

// How a member's end reaches the totals, step by step; each step is one reading.
struct EndCase {
    const char* label;
    std::vector<std::function<void(ProcessTreeTest&)>> steps;
    std::vector<std::int64_t> cpuMs;  // after each step
    std::vector<std::int64_t> readBytes;
};

TEST_F(ProcessTreeTest, AnEndedMembersTimeStaysOnceAndTotalsNeverFall) {
    // Root 10 (100 ms) with child 11 (20 ms, 1000 bytes read) and grandchild 12 (3 ms).
    const EndCase cases[] = {
        {"the parent's reading already holds the child",
         {[](ProcessTreeTest& t) { t.reap(11, 12); }, [](ProcessTreeTest&) {}},
         {123, 123},
         {1000, 1000}},
        {"the parent shows the child a reading after it went",
         {[](ProcessTreeTest& t) {
              // Gone before its parent's children's time grows.
              t.platform.removeProcess(12);
          },
          [](ProcessTreeTest& t) { t.process(11).figures.childUserNs += 3 * kMs; },
          [](ProcessTreeTest&) {}},
         {123, 123, 123},
         {1000, 1000, 1000}},
        {"a child and its parent go in one cycle, both reaped within the tree",
         {[](ProcessTreeTest& t) {
              t.reap(11, 12);
              t.reap(10, 11);
          },
          [](ProcessTreeTest&) {}},
         {123, 123},
         {1000, 1000}},
        {"an orphan reaped outside the tree keeps its time",
         {[](ProcessTreeTest& t) { t.process(12).parentPid = 1; },
          [](ProcessTreeTest& t) {
              t.process(12).figures.userNs += 2 * kMs;
              t.platform.removeProcess(12);
          },
          [](ProcessTreeTest& t) { t.process(10).figures.userNs += 1 * kMs; }},
         {123, 123, 124},
         {1000, 1000, 1000}},
        {"the parent's own input grows while the child waits to show",
         {[](ProcessTreeTest& t) {
              t.platform.removeProcess(11);
              t.process(10).figures.readBytes += 300;
          },
          [](ProcessTreeTest& t) { t.process(10).figures.readBytes += 1000; }},
         {123, 123},
         {1000, 1300}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.label);
        platform.removeProcess(11);
        platform.removeProcess(12);
        process(10).figures = {};
        process(10).figures.userNs = 100 * kMs;
        addChild(11, 10, 20).figures.readBytes = 1000;
        addChild(12, 11, 3);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(cpuMs(), 123);
        std::int64_t lastCpu = cpuMs();
        std::int64_t lastRead = sample.readBytes;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](*this);
            ASSERT_TRUE(read());
            EXPECT_EQ(cpuMs(), c.cpuMs[i]) << "step " << i;
            EXPECT_EQ(sample.readBytes, c.readBytes[i]) << "step " << i;
            EXPECT_GE(cpuMs(), lastCpu);
            EXPECT_GE(sample.readBytes, lastRead);
            lastCpu = cpuMs();
            lastRead = sample.readBytes;
        }
    }
}

TEST_F(ProcessTreeTest, MemorySumsRunningMembersAndItsPeaksAreTheHighestSums) {
    process(10).figures.resident = 1000;
    process(10).figures.privateBytes = 600;
    addChild(11, 10, 0).figures.resident = 500;
    process(11).figures.privateBytes = 400;
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(sample.workingSet, 1500);
    EXPECT_EQ(sample.pagefileUsage, 1000);

    process(11).ended = true;  // waits to be reaped: it holds no memory
    ASSERT_TRUE(read());
    EXPECT_EQ(tree.processCount(), 2);
    EXPECT_EQ(sample.workingSet, 1000);
    EXPECT_EQ(sample.peakWorkingSet, 1500);
    EXPECT_EQ(sample.pagefileUsage, 600);
    EXPECT_EQ(sample.peakPagefileUsage, 1000);
}

TEST_F(ProcessTreeTest, TheTreeEndsTheCycleAfterEveryMemberIsSeenEnded) {
    addChild(11, 10, 20);
    ASSERT_NO_FATAL_FAILURE(start());
    // The root ends; its child, re-parented, runs on.
    process(10).ended = true;
    process(10).figures.userNs += 5 * kMs;
    process(11).parentPid = 1;
    ASSERT_TRUE(read());
    EXPECT_EQ(cpuMs(), 125);
    ASSERT_TRUE(read());
    // The last one ends: its final figures are read once more.
    process(11).ended = true;
    process(11).figures.userNs += 1 * kMs;
    ASSERT_TRUE(read());
    EXPECT_EQ(cpuMs(), 126);
    EXPECT_FALSE(read());

    // A root that does not run at the first reading is no tree.
    tree.reset({11, process(11).startTime});
    EXPECT_FALSE(read());
    tree.reset({11, process(11).startTime + 1});
    EXPECT_FALSE(read());
}

}  // namespace
}  // namespace tarnel
