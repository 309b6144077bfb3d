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
#include "tests/helpers/ProcStat.h"
#include "tests/helpers/TestChild.h"
#include "tests/platform/LinuxChildTest.h"

namespace tarnel {
namespace {

// One MiB.
constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::int64_t kTickNs = 10'000'000;  // one clock tick of 10 ms

// Resident kB as ps reports it.
std::uint64_t psResidentKb(std::uint32_t pid) {
    // The child's resident size from ps, an outside measure to compare against; 0 when ps cannot
    // be run or prints no number.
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
    // A new reference for the given use on each call; the refusal reason is dropped.
    ProcessRef ref(ProcessUse use = ProcessUse::Read) {
        return platform.openProcess(pid, use).process;
    }
    // One tick's reading: a reference per sample, as the watch makes it.
    ProcessFigures read() {
        ProcessFigures figures;
        char path[kPathCapacity];
        // path is scratch space of kPathCapacity for the executable path; parts says which of the
        // four readings succeeded, and all four are expected here.
        const ProcessSampleParts parts = platform.sampleProcess(ref(), figures, path);
        EXPECT_TRUE(parts.exePath && parts.times && parts.memory && parts.io);
        return figures;
    }
    // Nothing is read through process.
    void expectNothingThrough(const ProcessRef& process) {
        ProcessFigures figures;
        char path[kPathCapacity];
        const ProcessSampleParts parts = platform.sampleProcess(process, figures, path);
        EXPECT_FALSE(parts.exePath || parts.times || parts.memory || parts.io);
    }
};

TEST_F(LinuxProcessTest, TheExecutablePathIsTheLinksAndTheStartTimeIsWallClock) {
    // The kernel's exe link, read directly, must be the canonical path of the test child's binary.
    const std::string exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
    ASSERT_EQ(exe, std::filesystem::canonical(TARNEL_TEST_CHILD_PATH).string());
    char path[kPathCapacity];
    const auto read = platform.executablePath(ref(), path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, exe);

    // The child started after this test process and before now.
    const ProcessRef own =
        platform.openProcess(static_cast<std::uint32_t>(getpid()), ProcessUse::Read).process;
    ASSERT_TRUE(own);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    EXPECT_GE(ref().startTime(), own.startTime());
    // One tick of slack, since start times are counted in ticks.
    EXPECT_LE(ref().startTime(), nowNs + kTickNs);
}

TEST_F(LinuxProcessTest, TimesFollowTheProcessorTimeBurned) {
    const ProcessFigures before = read();
    // The child spins for 300 ms and answers its own processor time in nanoseconds.
    const double cpuNs = std::stod(child->ask("burn 300"));
    const ProcessFigures after = read();
    const auto grown = static_cast<std::int64_t>((after.userNs - before.userNs) +
                                                 (after.kernelNs - before.kernelNs));
    // 300 ms less two ticks: 300000000 - 20000000 = 280000000 ns.
    EXPECT_GE(grown, 300 * 1'000'000 - 2 * kTickNs);
    // The spin runs in user mode.
    EXPECT_GE(after.userNs - before.userNs, 2 * (after.kernelNs - before.kernelNs));
    // The total matches the child's own processor clock to within the ticks that blur both.
    EXPECT_NEAR(static_cast<double>(after.userNs + after.kernelNs), cpuNs, 3.0 * kTickNs);
}

TEST_F(LinuxProcessTest, IoCountersFollowTheBytesMoved) {
    const ProcessFigures before = read();
    ASSERT_EQ(child->ask("write 1000000"), "ok");
    ASSERT_EQ(child->ask("read 300000"), "ok");
    const ProcessFigures after = read();
    // Writes are bounded both ways, at least 1000000 and under 1100000, which allows 10% more.
    EXPECT_GE(after.writeBytes - before.writeBytes, 1000000U);
    EXPECT_GE(after.readBytes - before.readBytes, 300000U);
    EXPECT_LT(after.writeBytes - before.writeBytes, 1100000U);
}

TEST_F(LinuxProcessTest, MemoryFollowsTouchedPagesAndKeepsThePrivatePeak) {
    const ProcessFigures before = read();
    ASSERT_EQ(child->ask("touch 64"), "ok");
    const ProcessFigures touched = read();
    const auto grew =
        static_cast<std::int64_t>(touched.resident) - static_cast<std::int64_t>(before.resident);
    // 64 MiB of touched pages must show as resident growth to within 4 MiB.
    EXPECT_NEAR(static_cast<double>(grew), 64.0 * kMiB, 4.0 * kMiB);
    // resident is in bytes and ps reports kB; the two must agree to within 1024 kB.
    EXPECT_NEAR(static_cast<double>(touched.resident / 1024),
                static_cast<double>(psResidentKb(pid)), 1024);
    EXPECT_GE(touched.residentPeak, touched.resident);
    EXPECT_GE(touched.privateBytes - before.privateBytes, 64 * kMiB);
    // Private bytes have just reached their highest value, so the peak equals the current figure.
    EXPECT_EQ(touched.privatePeak, touched.privateBytes);

    ASSERT_EQ(child->ask("release"), "ok");
    const ProcessFigures released = read();
    // Release gives back at least the 64 MiB, while the private peak keeps the touched value.
    EXPECT_LE(released.privateBytes + 64 * kMiB, touched.privateBytes);
    EXPECT_EQ(released.privatePeak, touched.privatePeak);
}

TEST_F(LinuxProcessTest, GoneProcessAnswersNothing) {
    const ProcessRef early = ref();
    const ProcessRef ender = ref(ProcessUse::End);
    ASSERT_TRUE(early);
    child->reap();
    // Readings through the old reference fail, ending through the old End reference fails, and new
    // opens of either use report NotFound.
    expectNothingThrough(early);
    EXPECT_FALSE(platform.endProcess(ender));
    EXPECT_EQ(platform.openProcess(pid, ProcessUse::Read).refusal, OpenRefusal::NotFound);
    EXPECT_EQ(platform.openProcess(pid, ProcessUse::End).refusal, OpenRefusal::NotFound);
}

TEST_F(LinuxProcessTest, AReferenceNeverAnswersForALaterProcessWithTheSameId) {
    // Touching 64 MiB first makes the two processes differ by more than 32 MiB of private bytes,
    // which tells their readings apart.
    ASSERT_EQ(child->ask("touch 64"), "ok");
    const ProcessFigures first = read();
    const ProcessRef early = ref();
    const ProcessRef ender = ref(ProcessUse::End);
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
    EXPECT_FALSE(platform.endProcess(ender));
    // A new reference carries a later start time than the old one.
    EXPECT_GT(ref().startTime(), early.startTime());
    const ProcessFigures second = read();
    // The successor has touched nothing, so its private bytes lie more than 32 MiB below the first
    // process's.
    EXPECT_LT(second.privateBytes + 32 * kMiB, first.privateBytes);
    // The first process's peak is not the new one's.
    EXPECT_EQ(second.privatePeak, second.privateBytes);
}

// Ended but not yet reaped: its number is not free yet, but the process is gone.
TEST_F(LinuxProcessTest, AZombieIsNotFoundAndAnswersNothing) {
    const ProcessRef early = ref();
    // The child exits and is left unreaped.
    ASSERT_TRUE(child->exitAsZombie());
    expectNothingThrough(early);
    EXPECT_EQ(platform.openProcess(pid, ProcessUse::Read).refusal, OpenRefusal::NotFound);
    EXPECT_EQ(platform.openProcess(pid, ProcessUse::End).refusal, OpenRefusal::NotFound);
}

TEST_F(LinuxProcessTest, EndingNeedsAReferenceForEndingAndKills) {
    // A reading reference cannot end the child, which then stays alive for the next call to end
    // it.
    EXPECT_FALSE(platform.endProcess(ref()));
    ASSERT_TRUE(platform.endProcess(ref(ProcessUse::End)));
    const int status = child->reap();
    // The child must have been ended by SIGKILL.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// One's own process that refuses being read (not dumpable) is refused for reading but can still
// be ended. Root may read any process, so the test drops to nobody there, in a process of its own.
TEST(LinuxProcessEnd, OwnUnreadableProcessIsDeniedReadingButEnds) {
    // A separate process, so dropping to nobody leaves the test runner as it is; its exit code
    // names the failed step, 0 meaning success.
    const pid_t tester = fork();
    if (tester == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        // The pipe holds the tester back until the victim has made itself not dumpable, so the
        // opens below see that state.
        int ready[2];
        if (pipe(ready) != 0) {
            _exit(3);
        }
        const pid_t victim = fork();
        if (victim == 0) {
            prctl(PR_SET_DUMPABLE, 0);
            (void)!write(ready[1], "r", 1);
            // Waits for a signal; the SIGKILL from endProcess ends it.
            pause();
            _exit(0);
        }
        char r = 0;
        if (victim < 0 || read(ready[0], &r, 1) != 1) {
            _exit(4);
        }
        // Kills the victim before exiting, so no paused process is left behind.
        const auto fail = [victim](int step) {
            kill(victim, SIGKILL);
            _exit(step);
        };
        LinuxPlatform platform;
        const auto id = static_cast<std::uint32_t>(victim);
        const ProcessOpening reading = platform.openProcess(id, ProcessUse::Read);
        // Reading is refused with AccessDenied, yet the refusal still carries the process's start
        // time.
        if (reading.process || reading.refusal != OpenRefusal::AccessDenied || !reading.startTime) {
            fail(5);
        }
        const ProcessOpening ending = platform.openProcess(id, ProcessUse::End);
        // The same start time shows the ending reference is for the same process.
        if (!ending.process || ending.process.startTime() != *reading.startTime) {
            fail(6);
        }
        if (!platform.endProcess(ending.process)) {
            fail(7);
        }
        int status = 0;
        // Success only when this process reaps the victim and the victim was ended by a signal.
        _exit(waitpid(victim, &status, 0) == victim && WIFSIGNALED(status) ? 0 : 8);
    }
    ASSERT_GT(tester, 0);
    int status = 0;
    ASSERT_EQ(waitpid(tester, &status, 0), tester);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

TEST_F(LinuxProcessTest, ProcessIdsListEveryProcessAscending) {
    std::vector<std::uint32_t> ids;
    ASSERT_TRUE(platform.processIds(ids));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // No identifier appears twice.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Both the child and this test process are listed.
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), pid));
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), static_cast<std::uint32_t>(getpid())));
}

TEST_F(LinuxProcessTest, AnotherUsersProcessIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to become another user";
    }
    // The root test process, which the forked one must be refused after it becomes nobody.
    const auto owner = static_cast<std::uint32_t>(getpid());
    const pid_t tester = fork();
    if (tester == 0) {
        // As nobody: our own process opens, root's does not, for reading or for ending it.
        // Changing its user made this process not dumpable; it is an ordinary one again.
        if (setgid(65534) != 0 || setuid(65534) != 0 || prctl(PR_SET_DUMPABLE, 1) != 0) {
            _exit(2);
        }
        LinuxPlatform other;
        // Its own process opening shows that opening works at all for this user.
        const bool ownOpens = static_cast<bool>(
            other.openProcess(static_cast<std::uint32_t>(getpid()), ProcessUse::Read).process);
        const bool refused =
            other.openProcess(owner, ProcessUse::Read).refusal == OpenRefusal::AccessDenied &&
            other.openProcess(owner, ProcessUse::End).refusal == OpenRefusal::AccessDenied;
        // Exit 0 only when both checks hold.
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
    std::optional<std::uint32_t> found;
    // Each stream starts at field 3, the state; fields 4 to 7 are skipped, field 8 is read signed
    // because it can be -1, and field 9 is the flags.
    test::forEachProcessStat([&](pid_t pid, std::istream& fields) {
        std::string state;
        unsigned long long skip = 0;
        unsigned long long flags = 0;
        long long signedField = 0;
        fields >> state >> skip >> skip >> skip >> skip >> signedField >> flags;
        // Keeps the first kernel thread in the order they are visited.
        if (!found && (flags & 0x00200000U) != 0) {
            found = static_cast<std::uint32_t>(pid);
        }
    });
    return found;
}

TEST_F(LinuxProcessTest, AKernelThreadHasNoExecutableAndGivesNothingMore) {
    const auto kernelThread = findKernelThread();
    // Skipped when no kernel thread is found or the test does not run as root.
    if (!kernelThread || geteuid() != 0) {
        GTEST_SKIP() << "no kernel thread that this user may read";
    }
    const ProcessRef thread = platform.openProcess(*kernelThread, ProcessUse::Read).process;
    ASSERT_TRUE(thread);
    ProcessFigures figures;
    // Preset values show which fields sampling leaves alone when its parts fail.
    figures.resident = figures.privatePeak = 99;
    char path[kPathCapacity];
    const ProcessSampleParts parts = platform.sampleProcess(thread, figures, path);
    EXPECT_FALSE(parts.exePath);
    EXPECT_FALSE(parts.times || parts.memory || parts.io);
    // resident keeps its preset 99: a failed memory reading writes nothing there.
    EXPECT_EQ(figures.resident, 99U);
}

}  // namespace
}  // namespace tarnel
