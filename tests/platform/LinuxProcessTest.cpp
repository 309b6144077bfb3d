// The process operations against a real child process.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TestChild.h"
#include "tests/platform/LinuxChildTest.h"

namespace tarnel {
namespace {

using test::kRead;

constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::int64_t kTick100ns = 100000;  // one clock tick of 10 ms

struct Reading {
    std::int64_t kernel = 0;
    std::int64_t user = 0;
    IO_COUNTERS io;
    PROCESS_MEMORY_COUNTERS memory;
};

// Resident kB as ps reports it.
std::uint64_t psResidentKb(std::uint32_t pid) {
    const std::string command = "ps -o rss= -p " + std::to_string(pid);
    FILE* ps = popen(command.c_str(), "r");
    unsigned long long kb = 0;
    if (ps != nullptr) {
        if (fscanf(ps, "%llu", &kb) != 1) {
            kb = 0;
        }
        pclose(ps);
    }
    return kb;
}

class LinuxProcessTest : public test::LinuxChildTest {
  protected:
    // One tick's reading: a handle per query, as the watch makes it.
    Reading read() {
        Reading r;
        FILETIME creation;
        FILETIME exit;
        FILETIME kernel;
        FILETIME user;
        EXPECT_TRUE(platform.GetProcessTimes(open(), &creation, &exit, &kernel, &user));
        r.kernel = fileTimeToInt64(kernel);
        r.user = fileTimeToInt64(user);
        EXPECT_TRUE(platform.GetProcessIoCounters(open(), &r.io));
        EXPECT_TRUE(platform.GetProcessMemoryInfo(open(), &r.memory, sizeof(r.memory)));
        return r;
    }

    // What every query through h answers for a process that is gone.
    void expectNothingThrough(const ProcessHandle& h) {
        HMODULE module = 0;
        std::uint32_t needed = 0;
        char name[256];
        FILETIME t[4];
        IO_COUNTERS io;
        PROCESS_MEMORY_COUNTERS memory;
        EXPECT_FALSE(platform.EnumProcessModules(h, &module, sizeof(module), &needed));
        EXPECT_EQ(platform.GetModuleBaseNameA(h, 1, name, sizeof(name)), 0U);
        EXPECT_EQ(platform.GetModuleFileNameExA(h, 1, name, sizeof(name)), 0U);
        EXPECT_FALSE(platform.GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]));
        EXPECT_FALSE(platform.GetProcessIoCounters(h, &io));
        EXPECT_FALSE(platform.GetProcessMemoryInfo(h, &memory, sizeof(memory)));
    }
};

TEST_F(LinuxProcessTest, NamesAreThoseOfTheExecutable) {
    const std::string exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
    ASSERT_EQ(exe, std::filesystem::canonical(TARNEL_TEST_CHILD_PATH).string());

    const ProcessHandle h = open();
    ASSERT_TRUE(h);
    HMODULE modules[4] = {};
    std::uint32_t needed = 0;
    ASSERT_TRUE(platform.EnumProcessModules(h, modules, sizeof(modules), &needed));
    EXPECT_EQ(needed, 8U);
    char name[256];
    ASSERT_EQ(platform.GetModuleBaseNameA(h, modules[0], name, sizeof(name)),
              std::strlen("tarnel_test_child"));
    EXPECT_STREQ(name, "tarnel_test_child");
    ASSERT_EQ(platform.GetModuleFileNameExA(h, modules[0], name, sizeof(name)), exe.size());
    EXPECT_EQ(name, exe);
    EXPECT_EQ(platform.GetModuleFileNameExA(h, modules[0], name, 5), 4U);
    EXPECT_EQ(name, exe.substr(0, 4));
    EXPECT_EQ(platform.GetModuleBaseNameA(h, modules[0] + 1, name, sizeof(name)), 0U);
}

TEST_F(LinuxProcessTest, TimesFollowTheProcessorTimeBurned) {
    const Reading before = read();
    const double cpuNs = std::stod(child->ask("burn 300"));
    const Reading after = read();
    const std::int64_t grown = (after.user - before.user) + (after.kernel - before.kernel);
    EXPECT_GE(grown, 300 * 10000 - 2 * kTick100ns);
    // The spin runs in user mode.
    EXPECT_GE(after.user - before.user, 2 * (after.kernel - before.kernel));
    // The total matches the child's own processor clock to within the ticks that blur both.
    EXPECT_NEAR(static_cast<double>(after.user + after.kernel), cpuNs / 100, 3.0 * kTick100ns);

    // The child started after this test process and before now.
    FILETIME created;
    FILETIME ownCreated;
    FILETIME unused[3];
    ASSERT_TRUE(platform.GetProcessTimes(open(), &created, &unused[0], &unused[1], &unused[2]));
    ASSERT_TRUE(
        platform.GetProcessTimes(platform.OpenProcess(kRead, static_cast<std::uint32_t>(getpid())),
                                 &ownCreated, &unused[0], &unused[1], &unused[2]));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t now100ns =
        116444736000000000LL + now.tv_sec * 10000000LL + now.tv_nsec / 100;
    EXPECT_GE(fileTimeToInt64(created), fileTimeToInt64(ownCreated));
    EXPECT_LE(fileTimeToInt64(created), now100ns + kTick100ns);
}

TEST_F(LinuxProcessTest, IoCountersFollowTheBytesMoved) {
    const Reading before = read();
    ASSERT_EQ(child->ask("write 1000000"), "ok");
    ASSERT_EQ(child->ask("read 300000"), "ok");
    const Reading after = read();
    EXPECT_GE(after.io.WriteTransferCount - before.io.WriteTransferCount, 1000000U);
    EXPECT_GE(after.io.ReadTransferCount - before.io.ReadTransferCount, 300000U);
    EXPECT_LT(after.io.WriteTransferCount - before.io.WriteTransferCount, 1100000U);
    EXPECT_GE(after.io.WriteOperationCount - before.io.WriteOperationCount, 1000000U / 65536);
    EXPECT_GE(after.io.ReadOperationCount - before.io.ReadOperationCount, 300000U / 65536);
    EXPECT_EQ(after.io.OtherTransferCount, 0U);
}

TEST_F(LinuxProcessTest, MemoryFollowsTouchedPagesAndKeepsThePrivatePeak) {
    const Reading before = read();
    ASSERT_EQ(child->ask("touch 64"), "ok");
    const Reading touched = read();
    const auto grew = static_cast<std::int64_t>(touched.memory.WorkingSetSize) -
                      static_cast<std::int64_t>(before.memory.WorkingSetSize);
    EXPECT_NEAR(static_cast<double>(grew), 64.0 * kMiB, 4.0 * kMiB);
    EXPECT_NEAR(static_cast<double>(touched.memory.WorkingSetSize / 1024),
                static_cast<double>(psResidentKb(pid)), 1024);
    EXPECT_GE(touched.memory.PeakWorkingSetSize, touched.memory.WorkingSetSize);
    EXPECT_GE(touched.memory.PagefileUsage - before.memory.PagefileUsage, 64 * kMiB);
    EXPECT_EQ(touched.memory.PeakPagefileUsage, touched.memory.PagefileUsage);

    ASSERT_EQ(child->ask("release"), "ok");
    const Reading released = read();
    EXPECT_LE(released.memory.PagefileUsage + 64 * kMiB, touched.memory.PagefileUsage);
    EXPECT_EQ(released.memory.PeakPagefileUsage, touched.memory.PeakPagefileUsage);
}

TEST_F(LinuxProcessTest, GoneProcessAnswersNothing) {
    const ProcessHandle early = open();
    ASSERT_TRUE(early);
    child->reap();
    expectNothingThrough(early);
    EXPECT_FALSE(open());
    EXPECT_FALSE(platform.OpenProcess(PROCESS_TERMINATE, pid));
}

TEST_F(LinuxProcessTest, HandleNeverAnswersForALaterProcessWithTheSameId) {
    ASSERT_EQ(child->ask("touch 64"), "ok");
    const Reading first = read();
    const ProcessHandle early = open();
    ASSERT_TRUE(early);
    child->reap();
    // Start times count 10 ms ticks, and two processes of one identifier differ by them.
    const timespec pause{0, 30000000};
    nanosleep(&pause, nullptr);
    auto successor = test::TestChild::startWithPid(static_cast<pid_t>(pid));
    if (!successor) {
        GTEST_SKIP() << "choosing a process identifier needs privilege";
    }
    ASSERT_EQ(successor->ask("pid"), std::to_string(pid));

    expectNothingThrough(early);
    const Reading second = read();
    EXPECT_LT(second.memory.PagefileUsage + 32 * kMiB, first.memory.PagefileUsage);
    // The first process's peak is not the new one's.
    EXPECT_EQ(second.memory.PeakPagefileUsage, second.memory.PagefileUsage);
}

TEST_F(LinuxProcessTest, ZombieOpensWithoutModule) {
    ASSERT_TRUE(child->exitAsZombie());
    const ProcessHandle h = open();
    ASSERT_TRUE(h);
    HMODULE module = 0;
    std::uint32_t needed = 99;
    ASSERT_TRUE(platform.EnumProcessModules(h, &module, sizeof(module), &needed));
    EXPECT_EQ(needed, 0U);
    char name[16];
    EXPECT_EQ(platform.GetModuleBaseNameA(h, 1, name, sizeof(name)), 0U);
    PROCESS_MEMORY_COUNTERS memory;
    ASSERT_TRUE(platform.GetProcessMemoryInfo(h, &memory, sizeof(memory)));
    EXPECT_EQ(memory.WorkingSetSize, 0U);
    EXPECT_EQ(memory.PagefileUsage, 0U);
    child->reap();
    EXPECT_FALSE(open());
}

TEST_F(LinuxProcessTest, TerminateNeedsTheRightAndEndsTheProcess) {
    EXPECT_FALSE(platform.TerminateProcess(open(), 0));
    const ProcessHandle killer = platform.OpenProcess(PROCESS_TERMINATE, pid);
    ASSERT_TRUE(killer);
    FILETIME t[4];
    EXPECT_FALSE(platform.GetProcessTimes(killer, &t[0], &t[1], &t[2], &t[3]));
    ASSERT_TRUE(platform.TerminateProcess(killer, 0));
    const int status = child->reap();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// One's own process that refuses being read (not dumpable) still tells its times to a handle
// that asks for nothing more, and can be ended through it. Root may read any process, so the
// test drops to nobody there, in a process of its own.
TEST(LinuxProcessEnd, OwnUnreadableProcessGivesItsTimesAndEnds) {
    const pid_t tester = fork();
    if (tester == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        int ready[2];
        if (pipe(ready) != 0) {
            _exit(3);
        }
        const pid_t victim = fork();
        if (victim == 0) {
            prctl(PR_SET_DUMPABLE, 0);
            (void)!write(ready[1], "r", 1);
            pause();
            _exit(0);
        }
        char r = 0;
        if (victim < 0 || read(ready[0], &r, 1) != 1) {
            _exit(4);
        }
        const auto fail = [victim](int step) {
            kill(victim, SIGKILL);
            _exit(step);
        };
        LinuxPlatform platform;
        const auto id = static_cast<std::uint32_t>(victim);
        if (platform.OpenProcess(kRead, id)) {
            fail(5);  // readable after all: the case does not arise
        }
        const ProcessHandle h =
            platform.OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, id);
        FILETIME t[4];
        if (!h || !platform.GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]) ||
            fileTimeToInt64(t[0]) == 0) {
            fail(6);
        }
        if (!platform.TerminateProcess(h, 0)) {
            fail(7);
        }
        int status = 0;
        _exit(waitpid(victim, &status, 0) == victim && WIFSIGNALED(status) ? 0 : 8);
    }
    ASSERT_GT(tester, 0);
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

// Ended but not yet reaped: its number is not free yet, but its times are no longer given to a
// handle that may not read it.
TEST_F(LinuxProcessTest, LimitedQueryOfAnEndedProcessNotYetReapedFails) {
    const ProcessHandle limited = platform.OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, pid);
    ASSERT_TRUE(limited);
    ASSERT_TRUE(child->exitAsZombie());
    FILETIME t[4];
    EXPECT_FALSE(platform.GetProcessTimes(limited, &t[0], &t[1], &t[2], &t[3]));
}

TEST_F(LinuxProcessTest, EnumProcessesListsAscendingAndKeepsTheFirst) {
    std::vector<std::uint32_t> ids(65536);
    std::uint32_t bytes = 0;
    ASSERT_TRUE(
        platform.EnumProcesses(ids.data(), static_cast<std::uint32_t>(ids.size() * 4), &bytes));
    ids.resize(bytes / 4);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), pid));
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), static_cast<std::uint32_t>(getpid())));

    std::uint32_t few[3] = {};
    ASSERT_TRUE(platform.EnumProcesses(few, sizeof(few) - 1, &bytes));  // room for two
    ASSERT_EQ(bytes, 8U);
    EXPECT_EQ(few[0], ids[0]);
    EXPECT_EQ(few[1], ids[1]);
}

TEST_F(LinuxProcessTest, AnotherUsersProcessIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to become another user";
    }
    const auto owner = static_cast<std::uint32_t>(getpid());
    const pid_t tester = fork();
    if (tester == 0) {
        // As nobody: our own process opens, root's does not, for reading or for ending it.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        LinuxPlatform other;
        const bool ownOpens =
            static_cast<bool>(other.OpenProcess(kRead, static_cast<std::uint32_t>(getpid())));
        const bool refused =
            !other.OpenProcess(kRead, owner) && !other.OpenProcess(PROCESS_TERMINATE, owner);
        _exit(ownOpens && refused ? 0 : 1);
    }
    ASSERT_GT(tester, 0);
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A kernel thread carries PF_KTHREAD (0x00200000) in the flags, field 9 of its stat.
std::optional<std::uint32_t> findKernelThread() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 1));
        std::string state;
        unsigned long long skip = 0;
        unsigned long long flags = 0;
        long long signedField = 0;
        fields >> state >> skip >> skip >> skip >> skip >> signedField >> flags;
        if ((flags & 0x00200000U) != 0) {
            return static_cast<std::uint32_t>(std::stoul(name));
        }
    }
    return std::nullopt;
}

TEST_F(LinuxProcessTest, KernelThreadOpensWithoutModule) {
    const auto kernelThread = findKernelThread();
    if (!kernelThread || geteuid() != 0) {
        GTEST_SKIP() << "no kernel thread that this user may read";
    }
    const ProcessHandle h = platform.OpenProcess(kRead, *kernelThread);
    ASSERT_TRUE(h);
    std::uint32_t needed = 99;
    HMODULE module = 0;
    ASSERT_TRUE(platform.EnumProcessModules(h, &module, sizeof(module), &needed));
    EXPECT_EQ(needed, 0U);
    PROCESS_MEMORY_COUNTERS memory;
    ASSERT_TRUE(platform.GetProcessMemoryInfo(h, &memory, sizeof(memory)));
    EXPECT_EQ(memory.WorkingSetSize, 0U);
    EXPECT_EQ(memory.PeakPagefileUsage, 0U);
    FILETIME t[4];
    EXPECT_TRUE(platform.GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]));
}

}  // namespace
}  // namespace tarnel
