/*
 * Tests the Linux counter queries, which answer performance-counter requests from /proc and /sys.
 * The fixture writes a fake proc and sys tree into a temporary directory, opens both roots as
 * directory descriptors, and builds CounterQueries over them with a fake clock so that rates
 * divide by a known interval. Each test opens a query, adds counters by full paths that name this
 * machine, collects, and reads values; shares and rates are taken between the last two
 * collections. The last two tests make the same calls on the live machine through LinuxPlatform.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/linux/CounterQuery.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/UniqueFd.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"

namespace tarnel::linux_platform {
namespace {

// Read by fakeClock; the fixture resets it to one second, and tests advance it before each collect
// to set the interval between samples.
std::uint64_t fakeNowNs = 0;
std::uint64_t fakeClock() {
    return fakeNowNs;
}

// Builds two backslashes, the machine, one backslash, then the counter.
std::string pathOn(const std::string& machine, const std::string& counter) {
    return "\\\\" + machine + "\\" + counter;
}

// Machine and counter names match without regard to case; another machine gives NO_MACHINE. A
// single processor instance, an unlisted counter, a trailing backslash, a path with no machine or
// no counter, and an empty path all give NO_COUNTER.
TEST(MatchCounterPath, AcceptsThisComputersKnownCountersOnly) {
    struct Case {
        std::string path;
        PDH_STATUS status;
    };
    const Case cases[] = {
        {pathOn("HOST", "Processor(_Total)\\% Processor Time"), ERROR_SUCCESS},
        {pathOn("host", "processor information(_total)\\% PROCESSOR TIME"), ERROR_SUCCESS},
        {pathOn("OTHER", "Processor(_Total)\\% Processor Time"), PDH_CSTATUS_NO_MACHINE},
        {pathOn("HOST", "Processor Information(_Total)\\% Processor Utility"),
         PDH_CSTATUS_NO_COUNTER},
        {pathOn("HOST", "Processor Information(_Total)\\% Privileged Utility"),
         PDH_CSTATUS_NO_COUNTER},
        {pathOn("HOST", "Processor(0)\\% Processor Time"), PDH_CSTATUS_NO_COUNTER},
        {pathOn("HOST", "Memory\\Pages/sec"), PDH_CSTATUS_NO_COUNTER},
        {pathOn("HOST", "Memory\\Pages Input/sec\\"), PDH_CSTATUS_NO_COUNTER},
        {"\\Processor(_Total)\\% Processor Time", PDH_CSTATUS_NO_COUNTER},
        {"\\\\HOST", PDH_CSTATUS_NO_COUNTER},
        {"", PDH_CSTATUS_NO_COUNTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(matchCounterPath(c.path, "HOST").status, c.status);
    }
}

// The thirteen paths the program adds, with the value each has in the two-sample fixture below.
struct Expected {
    const char* counter;
    PDH_STATUS addStatus;
    double value;
};
// Traced from the samples: read sectors grow by 2000 on each counted disk, so 4000 × 512 bytes
// over 2 s; written sectors grow by 300 and 700; the CPU total grows by 200 with idle plus iowait
// up 110 (45%) and system, irq and softirq up 30 (15%); pgmajfault grows by 30 and pswpout by 8
// over 2 s; busy time of 500 plus 1500 ms out of 2 × 2000 ms leaves the disks 50% idle.
const Expected kThirteen[] = {
    {"PhysicalDisk(_Total)\\% Idle Time", ERROR_SUCCESS, 50.0},
    {"PhysicalDisk(_Total)\\Disk Read Bytes/sec", ERROR_SUCCESS, 4000 * 512 / 2.0},
    {"PhysicalDisk(_Total)\\Disk Write Bytes/sec", ERROR_SUCCESS, 1000 * 512 / 2.0},
    {"Processor(_Total)\\% Processor Time", ERROR_SUCCESS, 45.0},
    {"Processor(_Total)\\% Privileged Time", ERROR_SUCCESS, 15.0},
    {"Memory\\Pages Input/sec", ERROR_SUCCESS, 15.0},
    {"Memory\\Pages Output/sec", ERROR_SUCCESS, 4.0},
    {"Processor Information(_Total)\\% Processor Utility", PDH_CSTATUS_NO_COUNTER, 0},
    {"Processor Information(_Total)\\% Privileged Utility", PDH_CSTATUS_NO_COUNTER, 0},
    {"Processor Information(_Total)\\% Processor Time", ERROR_SUCCESS, 45.0},
    {"Processor Information(_Total)\\% Privileged Time", ERROR_SUCCESS, 15.0},
    {"Processor Information(_Total)\\Processor Frequency", ERROR_SUCCESS, 2400.0},
    // Processors 0 and 1 at 1.8 GHz, processor 2 at 3.0 GHz: 2.2 GHz of a nominal 2.4.
    {"Processor Information(_Total)\\% Processor Performance", ERROR_SUCCESS, 2200.0 / 24},
};

class CounterFixture : public ::testing::Test {
  protected:
    CounterFixture() {
        fakeNowNs = 1000000000;
        tree.write("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1999.7\n");
        tree.write("proc/meminfo", "MemTotal: 1000 kB\n");
        // sda and nvme0n1 have a device directory, loop0 and dm-0 have none, and sdb1 has one but
        // is marked as a partition; the expected values count only the first two.
        tree.makeDirectory("sys/block/sda/device");
        tree.makeDirectory("sys/block/nvme0n1/device");
        tree.makeDirectory("sys/block/loop0");
        tree.makeDirectory("sys/block/dm-0");
        tree.write("sys/block/sdb1/partition", "1\n");  // whole-disk test, even at the top
        tree.makeDirectory("sys/block/sdb1/device");
        // The nominal clock, 2400000 kHz read as 2400 MHz; the policies map processors 0 and 1,
        // and processor 2, to their current frequencies.
        tree.write("sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "2400000\n");
        tree.write("sys/devices/system/cpu/cpufreq/policy0/affected_cpus", "0 1\n");
        tree.write("sys/devices/system/cpu/cpufreq/policy2/affected_cpus", "2\n");
        writeSample(0);
    }

    // Sample 1 is 2 s after sample 0: the processors spent 90 of 200 ticks busy, 30 of them
    // privileged; sda was busy 500 ms (across the 32-bit wrap of its busy time) and nvme0n1
    // 1500 ms; the partition, loop and device-mapper lines move too and must not count.
    void writeSample(int n) {
        if (n == 0) {
            tree.write("proc/stat", "cpu  1000 0 500 8000 200 50 50 0 0 0\ncpu0 1 1 1 1\nintr 5\n");
            tree.write("proc/diskstats",
                       "   8 0 sda 1 0 1000 0 1 0 500 0 0 4294966996 0\n"
                       "   8 1 sdb1 1 0 0 0 1 0 0 0 0 0 0\n"
                       " 259 0 nvme0n1 1 0 3000 0 1 0 2000 0 0 100 0\n"
                       "   7 0 loop0 1 0 0 0 1 0 0 0 0 0 0\n"
                       " 253 0 dm-0 1 0 0 0 1 0 0 0 0 0 0\n");
            tree.write("proc/vmstat", "pswpout 10\npgmajfault 100\n");
            tree.write("sys/devices/system/cpu/cpufreq/policy0/scaling_cur_freq", "1000000\n");
            tree.write("sys/devices/system/cpu/cpufreq/policy2/scaling_cur_freq", "1000000\n");
        } else {
            tree.write("proc/stat", "cpu  1060 0 520 8100 210 55 55 0 0 0\ncpu0 1 1 1 1\nintr 5\n");
            tree.write("proc/diskstats",
                       "   8 0 sda 1 0 3000 0 1 0 800 0 0 200 0\n"
                       "   8 1 sdb1 1 0 90000 0 1 0 90000 0 0 2000 0\n"
                       " 259 0 nvme0n1 1 0 5000 0 1 0 2700 0 0 1600 0\n"
                       "   7 0 loop0 1 0 90000 0 1 0 90000 0 0 2000 0\n"
                       " 253 0 dm-0 1 0 90000 0 1 0 90000 0 0 2000 0\n");
            tree.write("proc/vmstat", "pswpout 18\npgmajfault 130\n");
            tree.write("sys/devices/system/cpu/cpufreq/policy0/scaling_cur_freq", "1800000\n");
            tree.write("sys/devices/system/cpu/cpufreq/policy2/scaling_cur_freq", "3000000\n");
        }
    }

    // It must be called after any change to the tree's layout; queries is optional so that it can
    // be built only once the descriptors exist.
    void openRoots() {
        proc.reset(::open(tree.path("proc").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        sys.reset(::open(tree.path("sys").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        queries.emplace(proc.get(), sys.get(), fakeClock);
        ASSERT_EQ(queries->open(&query), ERROR_SUCCESS);
    }

    // Every path names HOST, and HOST is also passed as this computer's name.
    PDH_STATUS add(const std::string& counter, PDH_HCOUNTER* handle) {
        return queries->add(query, pathOn("HOST", counter).c_str(), "HOST", handle);
    }

    PDH_STATUS valueOf(PDH_HCOUNTER handle, double* value) { return queries->value(handle, value); }

    test::TempTree tree;
    UniqueFd proc;
    UniqueFd sys;
    std::optional<CounterQueries> queries;
    PDH_HQUERY query = 0;
};

TEST_F(CounterFixture, RatesAndSharesBetweenTheLastTwoCollections) {
    openRoots();
    PDH_HCOUNTER handles[std::size(kThirteen)] = {};
    for (std::size_t i = 0; i < std::size(kThirteen); ++i) {
        SCOPED_TRACE(kThirteen[i].counter);
        // Eleven counters add; the two Utility counters are refused, and later checks skip them.
        ASSERT_EQ(add(kThirteen[i].counter, &handles[i]), kThirteen[i].addStatus);
    }
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    double value = -1;
    // The nominal clock, though, is known from a single collection.
    EXPECT_EQ(valueOf(handles[3], &value), PDH_INVALID_DATA);  // a share needs two samples
    EXPECT_EQ(valueOf(handles[11], &value), ERROR_SUCCESS);    // the nominal clock does not
    EXPECT_EQ(value, 2400.0);

    writeSample(1);
    // Two seconds between the two collections, matching the rates in kThirteen.
    fakeNowNs += 2000000000;
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    for (std::size_t i = 0; i < std::size(kThirteen); ++i) {
        if (kThirteen[i].addStatus != ERROR_SUCCESS) {
            continue;
        }
        SCOPED_TRACE(kThirteen[i].counter);
        ASSERT_EQ(valueOf(handles[i], &value), ERROR_SUCCESS);
        EXPECT_NEAR(value, kThirteen[i].value, 1e-9);
    }

    // A third collection with nothing changed measures against the second.
    fakeNowNs += 1000000000;
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    ASSERT_EQ(valueOf(handles[0], &value), ERROR_SUCCESS);
    // No disk time moved since the second collection, so the disks are fully idle and no bytes
    // were read.
    EXPECT_EQ(value, 100.0);
    ASSERT_EQ(valueOf(handles[1], &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0.0);
}

TEST_F(CounterFixture, SharesAreCappedAtOneHundred) {
    openRoots();
    PDH_HCOUNTER idle = 0;
    ASSERT_EQ(add("PhysicalDisk(_Total)\\% Idle Time", &idle), ERROR_SUCCESS);
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    writeSample(1);
    fakeNowNs += 100000000;  // both disks busy for longer than the 100 ms between samples
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    double value = -1;
    ASSERT_EQ(valueOf(idle, &value), ERROR_SUCCESS);
    // Two seconds of disk busy time inside a 100 ms interval across two disks is far above 100%
    // busy; the cap gives an idle share of 0, not a negative one.
    EXPECT_EQ(value, 0.0);
}

TEST_F(CounterFixture, AFailedSourceSpoilsOnlyItsOwnCounters) {
    openRoots();
    PDH_HCOUNTER cpu = 0;
    PDH_HCOUNTER pagesIn = 0;
    ASSERT_EQ(add("Processor(_Total)\\% Processor Time", &cpu), ERROR_SUCCESS);
    ASSERT_EQ(add("Memory\\Pages Input/sec", &pagesIn), ERROR_SUCCESS);
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    writeSample(1);
    // Only the processor source is cut short; the vmstat rate, (130 − 100) / 2 = 15, is still
    // valid.
    tree.write("proc/stat", "cpu  1060 0");  // cut short
    fakeNowNs += 2000000000;
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    double value = -1;
    EXPECT_EQ(valueOf(cpu, &value), PDH_INVALID_DATA);
    ASSERT_EQ(valueOf(pagesIn, &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 15.0);
}

TEST_F(CounterFixture, MachineWithoutDisksOrClockInformation) {
    tree.remove("sys");
    tree.remove("proc/diskstats");
    tree.write("proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\n");
    openRoots();
    PDH_HCOUNTER idle = 0;
    PDH_HCOUNTER read = 0;
    PDH_HCOUNTER clock = 0;
    // Adding succeeds with an idle disk: a disk counter that failed to add would leave the
    // program's idle figure at 0, which it shows as a fully busy disk.
    ASSERT_EQ(add("PhysicalDisk(_Total)\\% Idle Time", &idle), ERROR_SUCCESS);
    ASSERT_EQ(add("PhysicalDisk(_Total)\\Disk Read Bytes/sec", &read), ERROR_SUCCESS);
    // With no cpufreq files and no MHz line in cpuinfo, both clock counters are refused.
    EXPECT_EQ(add("Processor Information(_Total)\\Processor Frequency", &clock),
              PDH_CSTATUS_NO_COUNTER);
    EXPECT_EQ(add("Processor Information(_Total)\\% Processor Performance", &clock),
              PDH_CSTATUS_NO_COUNTER);
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    fakeNowNs += 1000000000;
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    double value = -1;
    ASSERT_EQ(valueOf(idle, &value), ERROR_SUCCESS);
    // With no disk statistics, the idle share is 100 and the read rate is 0.
    EXPECT_EQ(value, 100.0);
    ASSERT_EQ(valueOf(read, &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0.0);
}

TEST_F(CounterFixture, ClockFromCpuinfoAloneRunsAtItsNominalRate) {
    tree.remove("sys/devices/system/cpu");
    openRoots();
    PDH_HCOUNTER frequency = 0;
    PDH_HCOUNTER performance = 0;
    ASSERT_EQ(add("Processor Information(_Total)\\Processor Frequency", &frequency), ERROR_SUCCESS);
    ASSERT_EQ(add("Processor Information(_Total)\\% Processor Performance", &performance),
              ERROR_SUCCESS);
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    double value = -1;
    ASSERT_EQ(valueOf(frequency, &value), ERROR_SUCCESS);
    // With the cpufreq files removed, the clock comes from cpuinfo's 1999.7 MHz and is reported as
    // 2000; performance is then 100, because current equals nominal.
    EXPECT_EQ(value, 2000.0);
    ASSERT_EQ(valueOf(performance, &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 100.0);
}

TEST_F(CounterFixture, HandlesEndWithTheirQuery) {
    openRoots();
    PDH_HCOUNTER counter = 0;
    // A query that has no counters has no data to collect.
    EXPECT_EQ(queries->collect(query), PDH_NO_DATA);  // nothing to collect
    EXPECT_EQ(queries->add(query + 100, pathOn("HOST", "Memory\\Pages Input/sec").c_str(), "HOST",
                           &counter),
              PDH_INVALID_HANDLE);
    ASSERT_EQ(add("Memory\\Pages Input/sec", &counter), ERROR_SUCCESS);
    PDH_HCOUNTER removed = 0;
    ASSERT_EQ(add("Memory\\Pages Output/sec", &removed), ERROR_SUCCESS);
    EXPECT_EQ(queries->remove(removed), ERROR_SUCCESS);
    // A removed counter cannot be removed again or read, and closing the query ends its remaining
    // counters and the query itself.
    EXPECT_EQ(queries->remove(removed), PDH_INVALID_HANDLE);
    ASSERT_EQ(queries->collect(query), ERROR_SUCCESS);
    double value = -1;
    EXPECT_EQ(valueOf(removed, &value), PDH_INVALID_HANDLE);
    EXPECT_EQ(queries->close(query), ERROR_SUCCESS);
    EXPECT_EQ(valueOf(counter, &value), PDH_INVALID_HANDLE);
    EXPECT_EQ(queries->collect(query), PDH_INVALID_HANDLE);
    EXPECT_EQ(queries->close(query), PDH_INVALID_HANDLE);
}

// The live machine, through the platform.
class LiveCounters : public ::testing::Test {
  protected:
    std::string path(const std::string& counter) {
        // Holds up to HOST_NAME_MAX characters plus the terminator.
        char host[HOST_NAME_MAX + 1] = {};
        std::uint32_t size = sizeof(host);
        EXPECT_TRUE(platform.GetComputerNameA(host, &size));
        return pathOn(host, counter);
    }

    LinuxPlatform platform;
};

TEST_F(LiveCounters, OnlyThisComputersKnownPathsAdd) {
    PDH_HQUERY query = 0;
    ASSERT_EQ(platform.PdhOpenQueryA(&query), ERROR_SUCCESS);
    PDH_HCOUNTER counter = 0;
    EXPECT_EQ(platform.PdhAddCounterA(
                  query, pathOn("NOT-THIS-ONE", "Memory\\Pages Input/sec").c_str(), &counter),
              PDH_CSTATUS_NO_MACHINE);
    EXPECT_EQ(platform.PdhAddCounterA(query, path("Memory\\Available Bytes").c_str(), &counter),
              PDH_CSTATUS_NO_COUNTER);
    // A path with no leading machine part is refused even for a known counter.
    EXPECT_EQ(platform.PdhAddCounterA(query, "Processor(_Total)\\% Processor Time", &counter),
              PDH_CSTATUS_NO_COUNTER);
    for (const char* counterName :
         {"Processor(_Total)\\% Processor Time", "PhysicalDisk(_Total)\\% Idle Time",
          "Memory\\Pages Output/sec"}) {
        SCOPED_TRACE(counterName);
        ASSERT_EQ(platform.PdhAddCounterA(query, path(counterName).c_str(), &counter),
                  ERROR_SUCCESS);
        // Each newly added counter has had only one collection, so its share is not yet valid.
        ASSERT_EQ(platform.PdhCollectQueryData(query), ERROR_SUCCESS);
        double value = -1;
        EXPECT_EQ(platform.PdhGetFormattedCounterValue(counter, &value), PDH_INVALID_DATA);
    }
    EXPECT_EQ(platform.PdhCloseQuery(query), ERROR_SUCCESS);
}

TEST_F(LiveCounters, BusyChildRaisesProcessorTime) {
    auto child = test::TestChild::start();
    ASSERT_TRUE(child);
    PDH_HQUERY query = 0;
    PDH_HCOUNTER counter = 0;
    ASSERT_EQ(platform.PdhOpenQueryA(&query), ERROR_SUCCESS);
    ASSERT_EQ(platform.PdhAddCounterA(query, path("Processor(_Total)\\% Processor Time").c_str(),
                                      &counter),
              ERROR_SUCCESS);
    // The child reports its processor time so far in nanoseconds, matching the elapsed time it is
    // divided by.
    const auto cpuNs = [&] { return std::stod(child->ask("burn 0")); };
    const double before = cpuNs();
    const std::uint64_t start = monotonicNanoseconds();
    ASSERT_EQ(platform.PdhCollectQueryData(query), ERROR_SUCCESS);
    child->ask("burn 400");
    ASSERT_EQ(platform.PdhCollectQueryData(query), ERROR_SUCCESS);
    const double elapsedNs = static_cast<double>(monotonicNanoseconds() - start);
    const double burned = cpuNs() - before;
    double value = -1;
    ASSERT_EQ(platform.PdhGetFormattedCounterValue(counter, &value), ERROR_SUCCESS);
    // The child's share of all processors' time is part of the busy share; ticks blur it a little.
    const double childShare =
        100.0 * burned / (elapsedNs * static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN)));
    // For example, 300 ms burned over a 600 ms window on 2 processors is a child share of 25%, so
    // the reading must be at least 20.
    EXPECT_GE(value, 0.8 * childShare);
    EXPECT_LE(value, 100.0);
    EXPECT_EQ(platform.PdhCloseQuery(query), ERROR_SUCCESS);
}

}  // namespace
}  // namespace tarnel::linux_platform
