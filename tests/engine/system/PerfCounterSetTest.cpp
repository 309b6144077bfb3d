/*
 * Checks PerfCounterSet, which opens a PDH query, adds counter paths qualified with the platform's
 * computer name into fixed slots, collects them and turns slot values into a PerfSnapshot.
 * Generation 8 adds slots 0 to 6, while the later generations tested add all slots that exist. The
 * processor figures come from slots 3 and 4, 7 and 8, or 9 and 10, depending on the generation and
 * on whether slot 7 could be added. The tests script each path's values, count adds, removes,
 * collections and closes, and check what slots and snapshot keep when a collection or read fails.
 * Closing removes the added counters and closes the query once, and destruction does the same for
 * an open query.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/PerfCounterSet.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

// The array index is the slot number. HOST matches the fixture's computerName, so each added path
// should equal these strings.
const char* const kPaths[PerfCounterSet::kSlots] = {
    R"(\\HOST\PhysicalDisk(_Total)\% Idle Time)",
    R"(\\HOST\PhysicalDisk(_Total)\Disk Read Bytes/sec)",
    R"(\\HOST\PhysicalDisk(_Total)\Disk Write Bytes/sec)",
    R"(\\HOST\Processor(_Total)\% Processor Time)",
    R"(\\HOST\Processor(_Total)\% Privileged Time)",
    R"(\\HOST\Memory\Pages Input/sec)",
    R"(\\HOST\Memory\Pages Output/sec)",
    R"(\\HOST\Processor Information(_Total)\% Processor Utility)",
    R"(\\HOST\Processor Information(_Total)\% Privileged Utility)",
    R"(\\HOST\Processor Information(_Total)\% Processor Time)",
    R"(\\HOST\Processor Information(_Total)\% Privileged Time)",
    R"(\\HOST\Processor Information(_Total)\Processor Frequency)",
    R"(\\HOST\Processor Information(_Total)\% Processor Performance)",
};

// Fails the formatted reads while asked to, to show what a slot keeps.
class FlakyReadsPlatform : public ScriptedPlatform {
  public:
    bool failReads = false;
    // Only the formatted reads fail; the collection itself still succeeds.
    PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, double* value) override {
        return failReads ? PDH_INVALID_DATA
                         : ScriptedPlatform::PdhGetFormattedCounterValue(counter, value);
    }
};

class PerfCounterSetTest : public ::testing::Test {
  protected:
    PerfCounterSetTest() { platform.computerName = "HOST"; }

    // The open collects once, so the first refresh reads the second value of each script.
    void script(int slot, double value) { platform.setCounter(kPaths[slot], {-1, value}); }
    // Makes every path exist so all slots can be added; tests then overwrite the ones they read.
    void scriptAll() {
        for (int slot = 0; slot < PerfCounterSet::kSlots; ++slot) {
            script(slot, 0);
        }
    }
    const PerfSnapshot& collect(OsGeneration generation) {
        set.openCounterSet(generation);
        set.collectCounters(snapshot);
        return snapshot;
    }

    FlakyReadsPlatform platform;
    PerfCounterSet set{platform};
    PerfSnapshot snapshot;
};

TEST_F(PerfCounterSetTest, NewerSystemsAddAllThirteenComputerQualifiedPathsAndSampleOnce) {
    scriptAll();
    // All 13 slots are added, and the open collects once.
    set.openCounterSet(9);
    EXPECT_EQ(set.slotCount(), 13);
    for (int slot = 0; slot < PerfCounterSet::kSlots; ++slot) {
        EXPECT_STREQ(set.slots()[static_cast<std::size_t>(slot)].path, kPaths[slot]);
        EXPECT_TRUE(set.slots()[static_cast<std::size_t>(slot)].added) << slot;
    }
    EXPECT_EQ(platform.countersAdded(), 13);
    EXPECT_EQ(platform.collections(), 1);
}

TEST_F(PerfCounterSetTest, OlderSystemsAddSevenSlotsAndGiveNoCounterClock) {
    scriptAll();
    script(3, 40);
    script(4, 15);
    script(9, 70);
    script(11, 2400);
    script(12, 90);
    // Only slots 0 to 6 are added, so the values in 9, 11 and 12 are never read. cpuTime is 40
    // from slot 3 and cpuNonPrivileged is 40 - 15 = 25; slots 11 and 12 are missing, so the clock
    // is 0.
    collect(8);
    EXPECT_EQ(set.slotCount(), 7);
    EXPECT_EQ(platform.countersAdded(), 7);
    EXPECT_FALSE(set.slots()[7].added);
    EXPECT_EQ(snapshot.cpuTime, 40);
    EXPECT_EQ(snapshot.cpuNonPrivileged, 25);
    EXPECT_EQ(snapshot.counterClockGhz, 0);
}

TEST(PerfCounterSet, ProcessorFiguresComeFromTheSlotsOfTheGenerationAndAreClamped) {
    const struct {
        const char* name;
        OsGeneration generation;
        bool utility;  // the counter of slot 7 exists
        double total, privileged;
        double cpuTime, cpuNonPrivileged;
    } cases[] = {
        {"older", 8, true, 40, 15, 40, 25},
        {"privileged above total", 8, true, 10, 12, 10, 0},
        {"above 100", 8, true, 130, 10, 100, 100},
        {"below 0", 8, true, -5, -20, 0, 15},
        {"utility", 9, true, 40, 15, 40, 25},
        {"no utility", 9, false, 70, 5, 70, 65},
        {"unknown version", 13, false, 60, 20, 60, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform;
        platform.computerName = "HOST";
        // The total comes from slot 3 below generation 9, from 7 when slot 7's counter exists, and
        // from 9 otherwise; privileged is the next slot.
        const int totalSlot = c.generation < 9 ? 3 : c.utility ? 7 : 9;
        for (int slot = 3; slot <= 10; ++slot) {
            if (slot == 7 && !c.utility) {
                continue;
            }
            double value = 55;  // a slot that must not serve holds a value that would show
            if (slot == totalSlot) {
                value = c.total;
            } else if (slot == totalSlot + 1) {
                value = c.privileged;
            }
            platform.setCounter(kPaths[slot], {-1, value});
        }
        PerfCounterSet set(platform);
        PerfSnapshot snapshot;
        set.openCounterSet(c.generation);
        set.collectCounters(snapshot);
        EXPECT_EQ(snapshot.cpuTime, c.cpuTime);
        EXPECT_EQ(snapshot.cpuNonPrivileged, c.cpuNonPrivileged);
    }
}

TEST_F(PerfCounterSetTest, DiskAndPagingFiguresPassThroughWithIdleCappedAbove) {
    scriptAll();
    // Idle 104.2 is held at 100, while the rates and paging pass unchanged.
    script(0, 104.2);
    script(1, 1572864);
    script(2, 4096);
    script(5, 12.5);
    script(6, 3);
    collect(12);
    EXPECT_EQ(snapshot.diskIdle, 100);
    EXPECT_EQ(snapshot.diskReadRate, 1572864);
    EXPECT_EQ(snapshot.diskWriteRate, 4096);
    EXPECT_EQ(snapshot.pagesInRate, 12.5);
    EXPECT_EQ(snapshot.pagesOutRate, 3);

    platform.setCounter(kPaths[0], {-1, 104.2, -3});
    set.collectCounters(snapshot);
    // Idle has no lower bound: -3 stays, and diskActive gives 100 - (-3) = 103.
    EXPECT_EQ(snapshot.diskIdle, -3);
    EXPECT_EQ(diskActive(snapshot), 103);
}

TEST_F(PerfCounterSetTest, CounterClockIsPerformanceTimesFrequency) {
    scriptAll();
    platform.setCounter(kPaths[11], {-1, 2400});
    platform.setCounter(kPaths[12], {-1, 90, 0});
    collect(10);
    // Slot 11's 2400 MHz times slot 12's 90% is 2160 MHz, 2.16 GHz. The next collection reads
    // performance 0, so the clock is 0.
    EXPECT_DOUBLE_EQ(snapshot.counterClockGhz, 2.16);
    set.collectCounters(snapshot);
    EXPECT_EQ(snapshot.counterClockGhz, 0);
}

TEST_F(PerfCounterSetTest, FailedCollectionDerivesTheLastValuesAgain) {
    scriptAll();
    platform.setCounter(kPaths[3], {-1, 40, 90});
    platform.setCounter(kPaths[4], {-1, 15, 50});
    platform.setCounter(kPaths[0], {-1, 104.2, 10});
    collect(8);
    // The snapshot is cleared to show the figures are rebuilt from stored slot values rather than
    // left in place.
    snapshot = PerfSnapshot{};
    snapshot.physMemUsedMb = 512;

    platform.failCollect = true;
    // The failed collection leaves the slot values from the open (40, 15, 104.2), not the unread
    // 90, 50 and 10, and derives 40, 25 and 100 again.
    set.collectCounters(snapshot);
    EXPECT_EQ(snapshot.cpuTime, 40);
    EXPECT_EQ(snapshot.cpuNonPrivileged, 25);
    EXPECT_EQ(snapshot.diskIdle, 100);
    EXPECT_EQ(snapshot.physMemUsedMb, 512);  // not this set's to change
}

TEST_F(PerfCounterSetTest, SlotWhoseReadFailsKeepsItsPreviousValue) {
    scriptAll();
    platform.setCounter(kPaths[3], {-1, 40, 90});
    platform.setCounter(kPaths[4], {-1, 15, 50});
    collect(8);
    platform.failReads = true;
    // Slot 3 keeps 40 rather than the scripted 90, and the figures are derived from it.
    set.collectCounters(snapshot);
    EXPECT_EQ(set.slots()[3].value, 40);
    EXPECT_EQ(snapshot.cpuTime, 40);
    EXPECT_EQ(snapshot.cpuNonPrivileged, 25);
}

TEST(PerfCounterSet, WithoutComputerNameOrQueryTheFiguresStayZero) {
    for (const bool nameFails : {true, false}) {
        SCOPED_TRACE(nameFails ? "no computer name" : "no query");
        ScriptedPlatform platform;
        platform.computerNameFails = nameFails;
        platform.failOpenQuery = !nameFails;
        // Without a computer name or a query nothing is added, so these scripted values are never
        // read. Repeated collections leave zeros, and diskActive reads 100 from idle 0.
        platform.setCounter(R"(\\SCRIPTED\Processor Information(_Total)\% Processor Time)", {50});
        platform.setCounter(R"(\\SCRIPTED\PhysicalDisk(_Total)\% Idle Time)", {30});
        PerfCounterSet set(platform);
        set.openCounterSet(12);
        PerfSnapshot snapshot;
        for (int refresh = 0; refresh < 3; ++refresh) {
            set.collectCounters(snapshot);
        }
        EXPECT_EQ(set.query(), 0u);
        EXPECT_EQ(platform.countersAdded(), 0);
        EXPECT_EQ(snapshot.cpuTime, 0);
        EXPECT_EQ(snapshot.diskIdle, 0);
        EXPECT_EQ(diskActive(snapshot), 100);
        set.closeCounterSet();
        // With no query open, close has nothing to close.
        EXPECT_EQ(platform.queriesClosed(), 0);
    }
}

TEST(PerfCounterSet, CloseRemovesTheAddedCountersAndClosesTheQueryOnce) {
    for (const OsGeneration generation : {8, 9}) {
        SCOPED_TRACE(generation);
        ScriptedPlatform platform;
        platform.computerName = "HOST";
        for (int slot = 0; slot < PerfCounterSet::kSlots; ++slot) {
            // Slot 7 gets no counter, so generation 9 adds 12 counters and generation 8 adds 7.
            if (slot != 7) {
                platform.setCounter(kPaths[slot], {1});
            }
        }
        {
            PerfCounterSet set(platform);
            set.openCounterSet(generation);
            set.closeCounterSet();
            EXPECT_EQ(set.query(), 0u);
            for (const CounterSlot& slot : set.slots()) {
                EXPECT_EQ(slot.counter, 0u);
            }
            // A second close makes no further calls: removed equals added and one query is closed.
            set.closeCounterSet();
        }
        const int added = generation == 8 ? 7 : 12;
        EXPECT_EQ(platform.countersAdded(), added);
        EXPECT_EQ(platform.countersRemoved(), added);
        EXPECT_EQ(platform.queriesClosed(), 1);
    }
}

TEST(PerfCounterSet, DestructionClosesAnOpenQuery) {
    ScriptedPlatform platform;
    // Only one path is scripted, so one counter is added; leaving the scope removes it and closes
    // the query.
    platform.setCounter(R"(\\SCRIPTED\Memory\Pages Input/sec)", {1});
    {
        PerfCounterSet set(platform);
        set.openCounterSet(8);
    }
    EXPECT_EQ(platform.countersRemoved(), 1);
    EXPECT_EQ(platform.queriesClosed(), 1);
}

}  // namespace
}  // namespace tarnel
