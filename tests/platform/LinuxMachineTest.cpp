/*
 * Tests LinuxPlatform's machine-wide sampling and its clocks. The first tests compare a sample of
 * the live machine with /proc files parsed separately here, demanding exact values for fixed
 * totals, a tolerance for figures that move, and upper bounds for counters, since the sample is
 * taken before /proc is read. FakeMachine writes a small /proc and /sys tree instead and hands
 * both roots to the LinuxPlatform constructor, so exact sums and missing or broken files can be
 * checked. Each missing or unreadable source leaves only its own part of the sample unset.
 */
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"

namespace tarnel {
namespace {

// "key value" lines of a /proc file (meminfo's colons dropped), read here independently of the
// platform.
std::map<std::string, std::uint64_t> keyedFile(const char* path) {
    // Lines that do not start with a word and a number are skipped, and a repeated key keeps its
    // last value; e.g. "MemTotal: 1000 kB" gives MemTotal with 1000.
    std::map<std::string, std::uint64_t> fields;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        std::uint64_t value = 0;
        if (words >> key >> value) {
            if (key.ends_with(':')) {
                key.pop_back();
            }
            fields[key] = value;
        }
    }
    return fields;
}

TEST(LinuxMachine, SampleAgreesWithProcReadDirectly) {
    LinuxPlatform platform;
    MachineSample sample;
    // Sampled before /proc is read here, so the kernel's growing counters can only be larger in
    // the later reading, hence the EXPECT_LE checks below.
    platform.sampleMachine(sample);
    const auto meminfo = keyedFile("/proc/meminfo");
    ASSERT_TRUE(sample.memory);
    EXPECT_EQ(sample.memory->total, meminfo.at("MemTotal"));
    EXPECT_EQ(sample.memory->swapTotal, meminfo.at("SwapTotal"));
    // The other figures move while the machine works.
    EXPECT_NEAR(static_cast<double>(sample.memory->available),
                static_cast<double>(meminfo.at("MemAvailable")), 256.0 * 1024);
    EXPECT_NEAR(static_cast<double>(sample.memory->committed),
                static_cast<double>(meminfo.at("Committed_AS")), 256.0 * 1024);

    const auto vmstat = keyedFile("/proc/vmstat");
    ASSERT_TRUE(sample.paging);
    EXPECT_LE(sample.paging->majorFaults, vmstat.at("pgmajfault"));
    EXPECT_LE(sample.paging->pagesSwappedOut, vmstat.at("pswpout"));

    std::ifstream stat("/proc/stat");
    std::string cpu;
    std::uint64_t user = 0;
    std::uint64_t nice = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    // The first line of /proc/stat is "cpu" followed by the machine-wide user, nice, system and
    // idle ticks.
    ASSERT_TRUE(stat >> cpu >> user >> nice >> system >> idle);
    ASSERT_TRUE(sample.cpu);
    EXPECT_LE(sample.cpu->user, user);
    EXPECT_LE(sample.cpu->system, system);
    EXPECT_LE(sample.cpu->idle, idle);
    // Guards against an all-zero sample passing the upper bounds.
    EXPECT_GT(sample.cpu->user + sample.cpu->idle, 0U);
    EXPECT_TRUE(sample.disks);

    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto nowNs = static_cast<std::uint64_t>(now.tv_sec) * 1000000000 +
                       static_cast<std::uint64_t>(now.tv_nsec);
    // takenNs is on the monotonic clock: before now and less than a second earlier.
    EXPECT_LE(sample.takenNs, nowNs);
    EXPECT_GT(sample.takenNs + 1000000000, nowNs);
}

TEST(LinuxMachine, ProcessorsAndClocks) {
    LinuxPlatform platform;
    // The count of online processors, as sysconf gives it.
    EXPECT_EQ(platform.processorCount(), static_cast<std::uint32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
    const std::uint64_t start = platform.monotonicMs();
    const auto tsc = platform.timeStampCounter();
    platform.sleepMs(20);
    // The monotonic clock must have moved by at least the 20 ms slept.
    EXPECT_GE(platform.monotonicMs() - start, 20U);
#if defined(__x86_64__)
    ASSERT_TRUE(tsc);  // every x86-64 processor has one
    // Read again after the sleep, the counter must have grown.
    EXPECT_GT(platform.timeStampCounter().value_or(0), *tsc);
#endif
}

TEST(LinuxMachine, BusyChildMovesTheBusyTicks) {
    auto child = test::TestChild::start();
    ASSERT_TRUE(child);
    LinuxPlatform platform;
    MachineSample before;
    platform.sampleMachine(before);
    // The child spins for 300 ms of processor time between the two samples.
    child->ask("burn 300");
    MachineSample after;
    platform.sampleMachine(after);
    ASSERT_TRUE(before.cpu && after.cpu);
    // 300 ms of one processor's time, in ticks, less what the ticks' granularity blurs.
    const auto busy = [](const CpuTicks& t) { return t.user + t.nice + t.system; };
    const auto ticks = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
    // With 100 ticks a second: 100 * 3 / 10 - 2 = 28 busy ticks at least.
    EXPECT_GE(busy(*after.cpu) - busy(*before.cpu), ticks * 3 / 10 - 2);
    EXPECT_GT(after.takenNs, before.takenNs);
}

// A machine of our own: /proc and /sys as test trees.
class FakeMachine : public ::testing::Test {
  protected:
    // The stat line reads user 1000, nice 0, system 500, idle 8000, iowait 200; in each diskstats
    // line the third number after the name is sectors read, the seventh sectors written and the
    // tenth busy milliseconds.
    FakeMachine() {
        tree.write("proc/stat", "cpu  1000 0 500 8000 200 50 50 0 0 0\ncpu0 1 1 1 1\nintr 5\n");
        tree.write("proc/meminfo",
                   "MemTotal: 1000 kB\nMemAvailable: 600 kB\nSwapTotal: 500 kB\n"
                   "Committed_AS: 700 kB\n");
        tree.write("proc/vmstat", "pswpout 10\npgmajfault 100\n");
        tree.write("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1999.7\n");
        tree.write("proc/diskstats",
                   "   8 0 sda 1 0 1000 0 1 0 500 0 0 40 0\n"
                   "   8 1 sdb1 1 0 7 0 1 0 7 0 0 7 0\n"
                   " 259 0 nvme0n1 1 0 3000 0 1 0 2000 0 0 100 0\n"
                   "   7 0 loop0 1 0 7 0 1 0 7 0 0 7 0\n"
                   " 253 0 dm-0 1 0 7 0 1 0 7 0 0 7 0\n");
        // sda and nvme0n1 get a device directory and no partition file; loop0 and dm-0 lack the
        // device directory and sdb1 is marked a partition, and only the first two are expected as
        // disks.
        tree.makeDirectory("sys/block/sda/device");
        tree.makeDirectory("sys/block/nvme0n1/device");
        tree.makeDirectory("sys/block/loop0");
        tree.makeDirectory("sys/block/dm-0");
        tree.write("sys/block/sdb1/partition", "1\n");  // whole-disk test, even at the top
        tree.makeDirectory("sys/block/sdb1/device");
        // 2400000 kHz here gives the nominal 2400 MHz.
        tree.write("sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "2400000\n");
        // Policy 0 covers processors 0 and 1, policy 2 covers processor 2, so the current rate is
        // weighted by how many processors each policy covers.
        tree.write("sys/devices/system/cpu/cpufreq/policy0/affected_cpus", "0 1\n");
        tree.write("sys/devices/system/cpu/cpufreq/policy0/scaling_cur_freq", "1800000\n");
        tree.write("sys/devices/system/cpu/cpufreq/policy2/affected_cpus", "2\n");
        tree.write("sys/devices/system/cpu/cpufreq/policy2/scaling_cur_freq", "3000000\n");
    }

    MachineSample sample() {
        // Both roots point into the test tree, so nothing of the real machine is read.
        LinuxPlatform platform(tree.path("proc"), tree.path("sys"));
        MachineSample s;
        platform.sampleMachine(s);
        return s;
    }

    test::TempTree tree;
};

TEST_F(FakeMachine, EveryPartInTheKernelsUnits) {
    const MachineSample s = sample();
    ASSERT_TRUE(s.cpu);
    EXPECT_EQ(s.cpu->system, 500U);
    EXPECT_EQ(s.cpu->iowait, 200U);
    ASSERT_TRUE(s.memory);
    EXPECT_EQ(s.memory->committed, 700U);
    ASSERT_TRUE(s.paging);
    EXPECT_EQ(s.paging->majorFaults, 100U);
    // Whole physical disks only: not the partition, the loop or the device-mapper device.
    ASSERT_TRUE(s.disks);
    ASSERT_EQ(s.disks->size(), 2U);
    std::uint64_t sectors = 0;
    std::uint64_t busyMs = 0;
    for (const DiskCounters& d : *s.disks) {
        EXPECT_TRUE(d.present);
        sectors += d.sectorsRead + d.sectorsWritten;
        busyMs += d.ioTicksMs;
    }
    // Sectors 1000 + 500 from sda and 3000 + 2000 from nvme0n1 make 6500; busy time is 40 + 100 =
    // 140.
    EXPECT_EQ(sectors, 6500U);
    EXPECT_EQ(busyMs, 140U);
    // Processors 0 and 1 at 1.8 GHz, processor 2 at 3.0 GHz, of a nominal 2.4.
    EXPECT_EQ(s.nominalMhz, 2400U);
    EXPECT_TRUE(s.tracksCurrentClock);
    ASSERT_TRUE(s.currentKhz);
    // (2 × 1800000 + 3000000) / 3 = 2200000 kHz.
    EXPECT_DOUBLE_EQ(*s.currentKhz, 2200000.0);
}

TEST_F(FakeMachine, AFailedPartSpoilsOnlyItself) {
    tree.write("proc/stat", "cpu  1060 0");  // cut short
    tree.remove("proc/vmstat");
    tree.write("proc/diskstats", "   8 0 sda 1 0 1000 0 1 0 500 0 0 40 0\n");
    const MachineSample s = sample();
    EXPECT_FALSE(s.cpu);
    EXPECT_FALSE(s.paging);
    EXPECT_TRUE(s.memory);
    ASSERT_TRUE(s.disks);
    ASSERT_EQ(s.disks->size(), 2U);
    // sys/block still lists sda and nvme0n1, but diskstats now names only sda, so both are listed
    // and exactly one is marked present.
    EXPECT_EQ((*s.disks)[0].present + (*s.disks)[1].present, 1);
}

TEST_F(FakeMachine, WithoutDisksOrClockInformation) {
    tree.remove("sys");
    tree.remove("proc/diskstats");
    tree.write("proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\n");
    const MachineSample s = sample();
    // No disks is a reading: the machine's disks are idle.
    ASSERT_TRUE(s.disks);
    EXPECT_TRUE(s.disks->empty());
    // With sys gone and no "cpu MHz" line in cpuinfo, no nominal rate is known.
    EXPECT_EQ(s.nominalMhz, 0U);
    EXPECT_FALSE(s.tracksCurrentClock);
    EXPECT_FALSE(s.currentKhz);
}

TEST_F(FakeMachine, ClockFromCpuinfoAloneRunsAtItsNominalRate) {
    tree.remove("sys/devices/system/cpu");
    const MachineSample s = sample();
    // cpuinfo's "cpu MHz" of 1999.7 comes out as 2000.
    EXPECT_EQ(s.nominalMhz, 2000U);
    EXPECT_FALSE(s.tracksCurrentClock);
}

}  // namespace
}  // namespace tarnel
