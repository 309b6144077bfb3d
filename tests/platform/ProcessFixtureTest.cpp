// The process operations over fixture /proc trees: shapes a live process rarely shows on demand.
// The fixture's process folder bears this test's own identifier, so that the pidfd that pins it
// has a live process to hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TempTree.h"

namespace tarnel {
namespace {

const std::uint32_t kSelf = static_cast<std::uint32_t>(getpid());

std::string stat(const std::string& name, int userTicks) {
    return std::to_string(kSelf) + " (" + name + ") S 1 1 1 0 -1 4194304 0 0 0 0 " +
           std::to_string(userTicks) + " 5 0 0 20 0 1 0 777 1000 50\n";
}

std::string status(int dataKb, int highWaterKb = 900) {
    return "Name:\tx\nPid:\t" + std::to_string(kSelf) + "\nVmHWM:\t " +
           std::to_string(highWaterKb) + " kB\nVmRSS:\t 800 kB\nVmData:\t " +
           std::to_string(dataKb) + " kB\nVmStk:\t 100 kB\n";
}

std::string file(const std::string& name) {
    return "proc/" + std::to_string(kSelf) + "/" + name;
}

// Written before the platform opens its root.
struct ProcessTree {
    ProcessTree() {
        // An ordinary process whose executable was deleted, in a folder with spaces and
        // parentheses; other numbered folders, made out of order, and a file that is no process.
        tree.write(file("stat"), stat("tool (x)) y", 250));
        tree.write(file("status"), status(1000));
        tree.write(file("io"), "rchar: 1\nwchar: 2\nsyscr: 3\nsyscw: 4\n");
        tree.makeSymlink(file("exe"), "/opt/My Tools (x)/tool (deleted)");
        tree.write("proc/300/stat", "");
        tree.write("proc/50/stat", "");
        tree.write("proc/400", "a file, not a process");
        tree.write("proc/meminfo", "MemTotal: 1 kB\n");
    }

    test::TempTree tree;
};

class ProcessFixture : public ::testing::Test, protected ProcessTree {
  protected:
    ProcessSampleParts sample(ProcessFigures& figures) {
        return platform.sampleProcess(platform.openProcess(kSelf, ProcessUse::Read).process,
                                      figures, path);
    }

    LinuxPlatform platform{tree.path("proc"), tree.path("sys")};
    char path[kPathCapacity] = {};
};

TEST_F(ProcessFixture, ProcessIdsAreTheNumberedFoldersAscending) {
    std::vector<std::uint32_t> ids;
    ASSERT_TRUE(platform.processIds(ids));
    std::vector<std::uint32_t> expected{50, 300, kSelf};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

TEST_F(ProcessFixture, PathsKeepSpacesParenthesesAndTheDeletedMark) {
    ProcessFigures figures;
    const ProcessSampleParts parts = sample(figures);
    ASSERT_TRUE(parts.exePath);
    EXPECT_EQ(*parts.exePath, "/opt/My Tools (x)/tool (deleted)");
    ASSERT_TRUE(parts.times);
    const auto tick = static_cast<std::uint64_t>(1'000'000'000 / sysconf(_SC_CLK_TCK));
    EXPECT_EQ(figures.userNs, 250 * tick);
    EXPECT_EQ(figures.kernelNs, 5 * tick);
    ASSERT_TRUE(parts.io);
    EXPECT_EQ(figures.readBytes, 1U);
    EXPECT_EQ(figures.writeBytes, 2U);
}

TEST_F(ProcessFixture, AProcessWithoutMemoryReadsZeroAndOneWithoutAnExecutableNothing) {
    tree.write(file("status"), "Name:\tkworker/0:1\nPid:\t1\nThreads:\t1\n");
    ProcessFigures figures;
    figures.resident = figures.privatePeak = 99;
    const ProcessSampleParts parts = sample(figures);
    ASSERT_TRUE(parts.memory);
    EXPECT_EQ(figures.resident, 0U);
    EXPECT_EQ(figures.residentPeak, 0U);
    EXPECT_EQ(figures.privateBytes, 0U);
    EXPECT_EQ(figures.privatePeak, 0U);

    tree.remove(file("exe"));
    const ProcessSampleParts withoutExecutable = sample(figures);
    EXPECT_FALSE(withoutExecutable.exePath);
    EXPECT_FALSE(withoutExecutable.times || withoutExecutable.memory || withoutExecutable.io);
}

TEST_F(ProcessFixture, DamagedFilesFailTheirPartsAndAProcessNeedsItsStatAndIo) {
    tree.write(file("status"), "Name:\tbroken\n");
    tree.write(file("io"), "rchar: 1\n");
    ProcessFigures figures;
    const ProcessSampleParts parts = sample(figures);
    EXPECT_TRUE(parts.exePath);
    EXPECT_TRUE(parts.times);
    EXPECT_FALSE(parts.memory);
    EXPECT_FALSE(parts.io);

    tree.remove(file("io"));
    // Not found, which says nothing of a start time: only a refusal vouches for the process.
    const ProcessOpening withoutIo = platform.openProcess(kSelf, ProcessUse::Read);
    EXPECT_EQ(withoutIo.refusal, OpenRefusal::NotFound);
    EXPECT_FALSE(withoutIo.startTime);
    EXPECT_TRUE(platform.openProcess(kSelf, ProcessUse::End).process);
    tree.write(file("stat"), "1 (broken");
    EXPECT_EQ(platform.openProcess(kSelf, ProcessUse::End).refusal, OpenRefusal::NotFound);
    EXPECT_FALSE(platform.openProcess(400, ProcessUse::Read).process);
    EXPECT_FALSE(platform.openProcess(0, ProcessUse::Read).process);
}

// The kernel's high-water mark is updated lazily and can read lower than it did before.
TEST_F(ProcessFixture, PeaksAreTheHighestRead) {
    const auto readMemory = [&] {
        ProcessFigures figures;
        EXPECT_TRUE(sample(figures).memory);
        return figures;
    };
    const ProcessFigures first = readMemory();
    EXPECT_EQ(first.resident, 800U * 1024);
    EXPECT_EQ(first.residentPeak, 900U * 1024);
    EXPECT_EQ(first.privateBytes, 1100U * 1024);
    EXPECT_EQ(first.privatePeak, 1100U * 1024);

    tree.write(file("status"), status(400, 896));
    const ProcessFigures lower = readMemory();
    EXPECT_EQ(lower.privateBytes, 500U * 1024);
    EXPECT_EQ(lower.privatePeak, 1100U * 1024);
    EXPECT_EQ(lower.residentPeak, 900U * 1024);

    tree.write(file("status"), status(2000, 1000));
    const ProcessFigures higher = readMemory();
    EXPECT_EQ(higher.privatePeak, 2100U * 1024);
    EXPECT_EQ(higher.residentPeak, 1000U * 1024);
}

}  // namespace
}  // namespace tarnel
