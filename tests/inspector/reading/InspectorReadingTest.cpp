/*
 * Tests the inspector's reading calls against a scripted platform: whether a listed process is
 * still the one shown, how a region walk starts, which modules and heaps are listed, how heap
 * entries are capped, and how dump bytes are read. The fixture adds one process and wraps the
 * scripted platform so that a read fails whole and records every size asked for, which lets the
 * dump test see its retries. Each read names its process by identifier and start time, so a later
 * process that takes the same identifier reads as nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "inspector/reading/InspectorReading.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

constexpr std::uint32_t kPid = 4242;
constexpr std::uint64_t kHeap = 0x7F0000000000;

// Reads as a system whose read fails whole when any byte asked for is unreadable, and keeps the
// sizes asked for.
class WholeReadPlatform : public ScriptedPlatform {
  public:
    // Records the size asked for, then turns any short read into 0, so that asking 32 bytes where
    // only 24 are readable returns nothing rather than 24.
    std::size_t readMemory(const ProcessRef& process, std::uint64_t address,
                           std::span<std::uint8_t> into) override {
        asked.push_back(into.size());
        const std::size_t n = ScriptedPlatform::readMemory(process, address, into);
        return n < into.size() ? 0 : n;
    }
    // Sizes in call order; the dump test clears it before each case.
    std::vector<std::size_t> asked;
};

class InspectorReading : public ::testing::Test {
  protected:
    InspectorReading() : process_(&platform_.addProcess(kPid, "/opt/t/target.bin")) {}

    std::int64_t started() const { return process_->startTime; }

    WholeReadPlatform platform_;
    ScriptedPlatform::Process* process_;
};

// A row names its process by identifier and start time; what the inspector may show of it.
TEST_F(InspectorReading, ListedProcessIsTheOneWithTheRowsStartTimeThatStillRuns) {
    const std::int64_t created = started();
    // The expected results show that a start time of 0 accepts whichever process holds the
    // identifier, and that the start time is checked before readability: an unreadable process
    // under the wrong start time is NotFound, not Denied.
    const struct {
        const char* what;
        std::function<void(ScriptedPlatform&)> change;
        std::int64_t created;
        ProcessCheck expected;
    } cases[] = {
        {"the listed process", {}, created, ProcessCheck::Listed},
        {"whichever has the identifier", {}, 0, ProcessCheck::Listed},
        {"another under its identifier", {}, created + 1, ProcessCheck::NotFound},
        {"gone", [](ScriptedPlatform& p) { p.removeProcess(kPid); }, created,
         ProcessCheck::NotFound},
        {"ended, not reaped: no module left",
         [](ScriptedPlatform& p) { p.findProcess(kPid)->modulePath.clear(); }, created,
         ProcessCheck::NotFound},
        {"runs but may not be read",
         [](ScriptedPlatform& p) { p.findProcess(kPid)->unreadable = true; }, created,
         ProcessCheck::Denied},
        {"may not be read, another under its identifier",
         [](ScriptedPlatform& p) { p.findProcess(kPid)->unreadable = true; }, created + 1,
         ProcessCheck::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own platform, so one case's change cannot leak into the next.
        ScriptedPlatform platform;
        platform.addProcess(kPid, "/opt/t/target.bin").startTime = created;
        if (c.change) {
            c.change(platform);
        }
        // The opening is passed whatever it holds; in the gone and unreadable cases the check must
        // still give NotFound or Denied.
        const ProcessOpening opening = platform.openProcess(kPid, ProcessUse::Read);
        EXPECT_EQ(checkListedProcess(platform, opening, c.created), c.expected);
    }
}

TEST_F(InspectorReading, WalkStartsOverTheMappingsOrOnlyItsClosingRowWhenTheyCannotBeRead) {
    process_->mappings = {test::mapping(0x10000, 0x11000, "r--p")};
    platform_.spaceTop = 0x7ff000;
    RegionWalk walk;
    // Stale mappings, position and index are preset so the test can show that starting the walk
    // replaces every one of them.
    walk.mappings = {test::mapping(1, 2, "r--p"), test::mapping(3, 4, "r--p")};
    walk.nextMapping = 2;
    walk.at = 77;
    {
        // The reference lives only inside the braces, so the walk's state is checked after it is
        // released.
        const ProcessRef process = platform_.openProcess(kPid, ProcessUse::Read).process;
        startRegionWalk(platform_, process, walk);
    }
    EXPECT_EQ(walk.mappings, process_->mappings);
    EXPECT_EQ(walk.top, 0x7ff000U);
    EXPECT_EQ(walk.nextMapping, 0U);
    EXPECT_EQ(walk.at, 0U);
    EXPECT_FALSE(walk.ended);

    // An empty reference can read no mappings, so the walk ends with no mappings and a top of 0.
    startRegionWalk(platform_, ProcessRef(), walk);
    EXPECT_TRUE(walk.mappings.empty());
    EXPECT_EQ(walk.top, 0U);
}

TEST_F(InspectorReading, ModulesStartWithTheExecutablesAndHeapsComeAsThePlatformListsThem) {
    const std::vector<Mapping> mappings = {
        test::mapping(0x10000, 0x12000, "r-xp", Backing::ElfFile, "/lib/libc.so.6", 1),
        test::mapping(0x20000, 0x23000, "r--p", Backing::ElfFile, "/opt/t/target.bin", 2),
        test::mapping(0x30000, 0x31000, "r--p", Backing::File, "/opt/t/data", 3),
    };
    process_->heaps = {{kHeap, {}}, {0x90000000, {}}};
    const ProcessRef process = platform_.openProcess(kPid, ProcessUse::Read).process;
    // Only the two ElfFile mappings become modules; the plain data file does not. The target's own
    // module comes first although libc is listed before it, and names are reduced to base file
    // names.
    ProcessModulesAndHeaps lists = readModulesAndHeaps(platform_, process, mappings);
    ASSERT_EQ(lists.modules.size(), 2u);
    EXPECT_EQ(lists.modules[0].name, "target.bin");
    EXPECT_EQ(lists.modules[1].name, "libc.so.6");
    EXPECT_EQ(lists.heaps, (std::vector<std::uint64_t>{kHeap, 0x90000000}));

    // A failed heap listing empties only the heaps; the modules are still listed.
    process_->heapsFail = true;
    lists = readModulesAndHeaps(platform_, process, mappings);
    EXPECT_EQ(lists.modules.size(), 2u);
    EXPECT_TRUE(lists.heaps.empty());
}

TEST_F(InspectorReading, HeapEntriesStopAtTheLimitButAlwaysHoldTheFirst) {
    const std::vector<HeapBlock> blocks = {test::heapBlock(kHeap + 0x10, 0x20),
                                           test::heapBlock(kHeap + 0x30, 0x40, true),
                                           test::heapBlock(kHeap + 0x70, 0x100)};
    process_->heaps = {{kHeap, blocks}};
    const struct {
        std::size_t limit;
        std::size_t listed;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {30000, 3}};
    for (const auto& c : cases) {
        const HeapEntries read = readHeapEntries(platform_, kPid, started(), kHeap, c.limit);
        EXPECT_FALSE(read.ownProcess);
        EXPECT_EQ(read.entries, std::vector<HeapBlock>(
                                    blocks.begin(), blocks.begin() + static_cast<long>(c.listed)))
            << c.limit;
    }
    // An address that is not a known heap gives no entries.
    EXPECT_TRUE(readHeapEntries(platform_, kPid, started(), 0x1234, 10).entries.empty());

    // When the target is the inspector's own process, the result is flagged and no entries are
    // read.
    platform_.ownPid = kPid;
    const HeapEntries own = readHeapEntries(platform_, kPid, started(), kHeap, 10);
    EXPECT_TRUE(own.ownProcess);
    EXPECT_TRUE(own.entries.empty());
}

// The inspector shows one process: a later one that took its identifier is never read instead.
TEST_F(InspectorReading, ALaterProcessUnderTheIdentifierIsNeitherDumpedNorWalked) {
    const std::int64_t shown = started();
    // The later process has its own start time, so reads made with the shown start time must not
    // reach it.
    ScriptedPlatform::Process& later = platform_.addProcess(kPid, "/opt/t/target.bin");
    later.readable[0x10000] = std::vector<std::uint8_t>(16, 0xAB);
    later.heaps = {{kHeap, {test::heapBlock(kHeap + 0x10, 0x20)}}};
    std::array<std::uint8_t, 16> bytes{};
    EXPECT_EQ(readDumpBytes(platform_, kPid, shown, 0x10000, bytes), 0u);
    EXPECT_TRUE(readHeapEntries(platform_, kPid, shown, kHeap, 10).entries.empty());
    EXPECT_EQ(readDumpBytes(platform_, kPid, later.startTime, 0x10000, bytes), 16u);
    EXPECT_EQ(readHeapEntries(platform_, kPid, later.startTime, kHeap, 10).entries.size(), 1u);
    // Every read, including those refused, leaves no handle open.
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(InspectorReading, DumpRetriesEightBytesShortOfABlockItCannotReadWhole) {
    process_->readable[0x10000] = std::vector<std::uint8_t>(24, 0xAB);
    std::array<std::uint8_t, 64> bytes{};
    // Tracing the 24 readable bytes: 32 fails whole and is retried 8 shorter at 24, which
    // succeeds; 40 fails, is retried at 32, which fails too, and the result is 0, so there is only
    // one retry.
    const struct {
        std::size_t wanted;
        std::size_t read;
        std::vector<std::size_t> asked;
    } cases[] = {
        {16, 16, {16}},
        {32, 24, {32, 24}},  // the last 8 lie beyond what is readable
        {40, 0, {40, 32}},
        {8, 8, {8}},
    };
    for (const auto& c : cases) {
        platform_.asked.clear();
        // Zeroing the buffer makes the check of the last byte prove that the read wrote it.
        bytes.fill(0);
        const std::size_t n =
            readDumpBytes(platform_, kPid, started(), 0x10000, std::span(bytes.data(), c.wanted));
        EXPECT_EQ(n, c.read) << c.wanted;
        EXPECT_EQ(platform_.asked, c.asked) << c.wanted;
        if (n > 0) {
            EXPECT_EQ(bytes[n - 1], 0xAB) << c.wanted;
        }
    }
    platform_.asked.clear();
    EXPECT_EQ(readDumpBytes(platform_, kPid, started(), 0x20000, std::span(bytes.data(), 8)), 0u);
    EXPECT_EQ(platform_.asked, (std::vector<std::size_t>{8}));  // too short to retry

    const std::int64_t shown = started();
    // Once the process is gone, the start time that was shown reads nothing.
    platform_.removeProcess(kPid);
    EXPECT_EQ(readDumpBytes(platform_, kPid, shown, 0x10000, std::span(bytes.data(), 16)), 0u);
}

}  // namespace
}  // namespace tarnel
