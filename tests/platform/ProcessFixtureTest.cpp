// The process operations over fixture /proc trees: shapes a live process rarely shows on demand.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TempTree.h"

namespace tarnel {
namespace {

constexpr std::uint32_t kRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

std::string stat(std::uint32_t pid, const std::string& name, int userTicks) {
    return std::to_string(pid) + " (" + name + ") S 1 1 1 0 -1 4194304 0 0 0 0 " +
           std::to_string(userTicks) + " 5 0 0 20 0 1 0 777 1000 50\n";
}

std::string status(std::uint32_t pid, int dataKb, int highWaterKb = 900) {
    return "Name:\tx\nPid:\t" + std::to_string(pid) + "\nVmHWM:\t " + std::to_string(highWaterKb) +
           " kB\nVmRSS:\t 800 kB\nVmData:\t " + std::to_string(dataKb) + " kB\nVmStk:\t 100 kB\n";
}

// Written before the platform opens its root.
struct ProcessTree {
    ProcessTree() {
        // 100: damaged files; 300: an ordinary process whose executable was deleted, in a folder
        // with spaces and parentheses; 50: no io or status; 200: a kernel thread. Created out of
        // order on purpose.
        tree.write("proc/100/stat", "100 (broken");
        tree.write("proc/100/status", "Name:\tbroken\n");
        tree.write("proc/100/io", "rchar: 1\nwchar: 2\n");
        tree.makeSymlink("proc/100/exe", "/bin/broken");
        tree.write("proc/300/stat", stat(300, "tool (x)) y", 250));
        tree.write("proc/300/status", status(300, 1000));
        tree.write("proc/300/io", "rchar: 1\nwchar: 2\nsyscr: 3\nsyscw: 4\n");
        tree.makeSymlink("proc/300/exe", "/opt/My Tools (x)/tool (deleted)");
        tree.write("proc/50/stat", stat(50, "init", 1));
        tree.makeSymlink("proc/50/exe", "/sbin/init");
        tree.write("proc/200/stat", stat(200, "kworker/0:1", 0));
        tree.write("proc/200/status", "Name:\tkworker/0:1\nPid:\t200\nThreads:\t1\n");
        tree.write("proc/meminfo", "MemTotal: 1 kB\n");
        tree.write("proc/400", "a file, not a process");
        tree.makeSymlink("proc/self", "300");
    }

    test::TempTree tree;
};

class ProcessFixture : public ::testing::Test, protected ProcessTree {
  protected:
    LinuxPlatform platform{tree.path("proc"), tree.path("sys")};
};

TEST_F(ProcessFixture, EnumProcessesTakesNumberedFoldersAscending) {
    std::uint32_t ids[8] = {};
    std::uint32_t bytes = 0;
    ASSERT_TRUE(platform.EnumProcesses(ids, sizeof(ids), &bytes));
    ASSERT_EQ(bytes, 16U);
    EXPECT_EQ(ids[0], 50U);
    EXPECT_EQ(ids[1], 100U);
    EXPECT_EQ(ids[2], 200U);
    EXPECT_EQ(ids[3], 300U);
    ASSERT_TRUE(platform.EnumProcesses(ids, 8, &bytes));
    ASSERT_EQ(bytes, 8U);
    EXPECT_EQ(ids[0], 50U);
    EXPECT_EQ(ids[1], 100U);
}

TEST_F(ProcessFixture, NamesKeepSpacesParenthesesAndTheDeletedMark) {
    const ProcessHandle h = platform.OpenProcess(kRead, 300);
    ASSERT_TRUE(h);
    char name[256];
    EXPECT_EQ(platform.GetModuleBaseNameA(h, 1, name, sizeof(name)), 14U);
    EXPECT_STREQ(name, "tool (deleted)");
    EXPECT_EQ(platform.GetModuleFileNameExA(h, 0, name, sizeof(name)), 32U);
    EXPECT_STREQ(name, "/opt/My Tools (x)/tool (deleted)");
    EXPECT_EQ(platform.GetModuleBaseNameA(h, 1, name, 5), 4U);
    EXPECT_STREQ(name, "tool");

    FILETIME t[4];
    ASSERT_TRUE(platform.GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]));
    const auto tick = static_cast<std::int64_t>(10000000 / sysconf(_SC_CLK_TCK));
    EXPECT_EQ(fileTimeToInt64(t[3]), 250 * tick);
    EXPECT_EQ(fileTimeToInt64(t[2]), 5 * tick);
    EXPECT_EQ(fileTimeToInt64(t[1]), 0);
}

TEST_F(ProcessFixture, KernelThreadOpensWithoutModuleAndReadsZeroMemory) {
    const ProcessHandle h = platform.OpenProcess(kRead, 200);
    ASSERT_TRUE(h);
    HMODULE module = 0;
    std::uint32_t needed = 99;
    ASSERT_TRUE(platform.EnumProcessModules(h, &module, sizeof(module), &needed));
    EXPECT_EQ(needed, 0U);
    char name[16];
    EXPECT_EQ(platform.GetModuleBaseNameA(h, 1, name, sizeof(name)), 0U);
    PROCESS_MEMORY_COUNTERS memory;
    memory.WorkingSetSize = 99;
    ASSERT_TRUE(platform.GetProcessMemoryInfo(h, &memory, sizeof(memory)));
    EXPECT_EQ(memory.WorkingSetSize, 0U);
    EXPECT_EQ(memory.PeakWorkingSetSize, 0U);
    EXPECT_EQ(memory.PagefileUsage, 0U);
    EXPECT_EQ(memory.PeakPagefileUsage, 0U);
}

TEST_F(ProcessFixture, DamagedFilesFailTheirQueries) {
    const ProcessHandle h = platform.OpenProcess(kRead, 100);
    ASSERT_TRUE(h);
    FILETIME t[4];
    IO_COUNTERS io;
    PROCESS_MEMORY_COUNTERS memory;
    EXPECT_FALSE(platform.GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]));
    EXPECT_FALSE(platform.GetProcessIoCounters(h, &io));
    EXPECT_FALSE(platform.GetProcessMemoryInfo(h, &memory, sizeof(memory)));
    // 50 has no io or status file at all.
    const ProcessHandle bare = platform.OpenProcess(kRead, 50);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(platform.GetProcessIoCounters(bare, &io));
    EXPECT_FALSE(platform.GetProcessMemoryInfo(bare, &memory, sizeof(memory)));
    EXPECT_FALSE(platform.OpenProcess(kRead, 400));
    EXPECT_FALSE(platform.OpenProcess(kRead, 0));
    EXPECT_FALSE(platform.OpenProcess(0, 300));
}

// The kernel's high-water mark is updated lazily and can read lower than it did before.
TEST_F(ProcessFixture, PeaksAreTheHighestRead) {
    const auto readMemory = [&] {
        PROCESS_MEMORY_COUNTERS memory;
        EXPECT_TRUE(platform.GetProcessMemoryInfo(platform.OpenProcess(kRead, 300), &memory,
                                                  sizeof(memory)));
        return memory;
    };
    const PROCESS_MEMORY_COUNTERS first = readMemory();
    EXPECT_EQ(first.WorkingSetSize, 800U * 1024);
    EXPECT_EQ(first.PeakWorkingSetSize, 900U * 1024);
    EXPECT_EQ(first.PagefileUsage, 1100U * 1024);
    EXPECT_EQ(first.PeakPagefileUsage, 1100U * 1024);

    tree.write("proc/300/status", status(300, 400, 896));
    const PROCESS_MEMORY_COUNTERS lower = readMemory();
    EXPECT_EQ(lower.PagefileUsage, 500U * 1024);
    EXPECT_EQ(lower.PeakPagefileUsage, 1100U * 1024);
    EXPECT_EQ(lower.PeakWorkingSetSize, 900U * 1024);

    tree.write("proc/300/status", status(300, 2000, 1000));
    const PROCESS_MEMORY_COUNTERS higher = readMemory();
    EXPECT_EQ(higher.PeakPagefileUsage, 2100U * 1024);
    EXPECT_EQ(higher.PeakWorkingSetSize, 1000U * 1024);

    PROCESS_MEMORY_COUNTERS small;
    EXPECT_FALSE(
        platform.GetProcessMemoryInfo(platform.OpenProcess(kRead, 300), &small, sizeof(small) - 1));
}

}  // namespace
}  // namespace tarnel
