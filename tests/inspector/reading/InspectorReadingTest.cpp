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

std::vector<std::uint64_t> bases(const std::vector<MEMORY_BASIC_INFORMATION>& regions) {
    std::vector<std::uint64_t> out;
    for (const auto& r : regions) {
        out.push_back(r.BaseAddress);
    }
    return out;
}

// Answers every query with the same region, as a faulty source of regions might.
class StuckRegionPlatform : public ScriptedPlatform {
  public:
    std::size_t VirtualQueryEx(const ProcessHandle&, std::uint64_t, MEMORY_BASIC_INFORMATION* info,
                               std::size_t) override {
        ++queries;
        *info = test::region(0x1000, 0x1000, MEM_COMMIT, PAGE_READONLY, MEM_PRIVATE);
        return sizeof *info;
    }
    int queries = 0;
};

// Reads as a system whose read fails whole when any byte asked for is unreadable, and keeps the
// sizes asked for.
class WholeReadPlatform : public ScriptedPlatform {
  public:
    bool ReadProcessMemory(const ProcessHandle& h, std::uint64_t address, void* buffer,
                           std::size_t size, std::size_t* bytesRead) override {
        asked.push_back(size);
        if (!ScriptedPlatform::ReadProcessMemory(h, address, buffer, size, bytesRead) ||
            *bytesRead < size) {
            *bytesRead = 0;
            return false;
        }
        return true;
    }
    std::vector<std::size_t> asked;
};

class InspectorReading : public ::testing::Test {
  protected:
    InspectorReading() : process_(&platform_.addProcess(kPid, "/opt/t/target.bin")) {}

    // The whole walk, in pieces of `most` regions.
    RegionWalk walk(std::size_t most = SIZE_MAX) {
        const ProcessHandle handle = platform_.OpenProcess(PROCESS_QUERY_INFORMATION, kPid);
        RegionWalk w;
        for (std::size_t pieces = 0; !w.ended && pieces < 100; ++pieces) {
            const std::size_t before = w.regions.size();
            walkRegions(platform_, handle, w, most);
            EXPECT_LE(w.regions.size() - before, most);
        }
        return w;
    }

    WholeReadPlatform platform_;
    ScriptedPlatform::Process* process_;
};

// A row names its process by identifier and start time; what the inspector may show of it.
TEST_F(InspectorReading, ListedProcessIsTheOneWithTheRowsStartTimeThatStillRuns) {
    const auto created = static_cast<std::int64_t>(process_->startTime);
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
        ScriptedPlatform platform;
        platform.addProcess(kPid, "/opt/t/target.bin").startTime = process_->startTime;
        if (c.change) {
            c.change(platform);
        }
        const ProcessHandle handle = platform.OpenProcess(PROCESS_QUERY_INFORMATION, kPid);
        EXPECT_EQ(checkListedProcess(platform, handle, kPid, c.created), c.expected);
    }
}

TEST_F(InspectorReading, RegionWalkEndsWhereAQueryFailsOrAtTheTop) {
    process_->regions = {
        test::region(0, 0x10000, MEM_FREE, 0, 0),
        test::region(0x10000, 0x1000, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE),
        test::region(0x11000, kHeap - 0x11000, MEM_FREE, 0, 0),
        test::region(kHeap, 0x21000, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE),
    };
    for (const std::size_t most : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
        const RegionWalk w = walk(most);
        EXPECT_EQ(bases(w.regions), (std::vector<std::uint64_t>{0, 0x10000, 0x11000, kHeap}))
            << most;
        EXPECT_TRUE(w.ended && w.failed) << most;
        EXPECT_EQ(w.stopAddress, kHeap + 0x21000) << most;
    }

    // A last region that ends at the top of the address space: its end wraps to 0.
    platform_.userSpaceTop.reset();  // user space runs to the end of 64 bits
    process_->regions.push_back(
        test::region(kHeap + 0x21000, 0 - (kHeap + 0x21000), MEM_FREE, 0, 0));
    RegionWalk w = walk(2);
    EXPECT_EQ(w.regions.size(), 5u);
    EXPECT_TRUE(w.ended);
    EXPECT_FALSE(w.failed);

    // A process that has ended answers no query: the walk is only its closing address.
    platform_.removeProcess(kPid);
    w = walk();
    EXPECT_TRUE(w.regions.empty());
    EXPECT_TRUE(w.failed);
    EXPECT_EQ(w.stopAddress, 0u);
}

TEST(InspectorReadingStuck, ARegionThatDoesNotAdvanceEndsTheWalk) {
    StuckRegionPlatform platform;
    platform.addProcess(kPid, "/opt/t/target.bin");
    const ProcessHandle handle = platform.OpenProcess(PROCESS_QUERY_INFORMATION, kPid);
    RegionWalk w;
    walkRegions(platform, handle, w, SIZE_MAX);
    // From 0 the region leads on to 0x2000; asked there, it leads nowhere further.
    EXPECT_EQ(bases(w.regions), (std::vector<std::uint64_t>{0x1000, 0x1000}));
    EXPECT_FALSE(w.failed);
    EXPECT_EQ(platform.queries, 2);
}

TEST_F(InspectorReading, ModulesAndHeapsComeFromOneSnapshot) {
    process_->modules = {test::module(0x10000, 0x2000, "target.bin"),
                         test::module(0x20000, 0x3000, "libc.so.6")};
    process_->heaps = {{kHeap, {}}, {0x90000000, {}}};
    ProcessModulesAndHeaps lists = readModulesAndHeaps(platform_, kPid);
    ASSERT_EQ(lists.modules.size(), 2u);
    EXPECT_STREQ(lists.modules[1].szModule, "libc.so.6");
    ASSERT_EQ(lists.heaps.size(), 2u);
    EXPECT_EQ(lists.heaps[0].th32HeapID, kHeap);
    EXPECT_EQ(lists.heaps[1].th32HeapID, 0x90000000u);

    process_->snapshotFails = true;
    lists = readModulesAndHeaps(platform_, kPid);
    EXPECT_TRUE(lists.modules.empty());
    EXPECT_TRUE(lists.heaps.empty());
}

TEST_F(InspectorReading, HeapEntriesStopAtTheLimitButAlwaysHoldTheFirst) {
    const std::uint64_t addresses[] = {kHeap + 0x10, kHeap + 0x30, kHeap + 0x70};
    process_->heaps = {{kHeap,
                        {test::heapEntry(addresses[0], 0x20), test::heapEntry(addresses[1], 0x40),
                         test::heapEntry(addresses[2], 0x100)}}};
    const struct {
        std::size_t limit;
        std::size_t listed;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {30000, 3}};
    for (const auto& c : cases) {
        const HeapEntries read = readHeapEntries(platform_, kPid, kHeap, c.limit);
        EXPECT_FALSE(read.ownProcess);
        ASSERT_EQ(read.entries.size(), c.listed) << c.limit;
        for (std::size_t i = 0; i < c.listed; ++i) {
            EXPECT_EQ(read.entries[i].dwAddress, addresses[i]) << c.limit;
        }
    }
    EXPECT_TRUE(readHeapEntries(platform_, kPid, 0x1234, 10).entries.empty());

    platform_.ownPid = kPid;
    const HeapEntries own = readHeapEntries(platform_, kPid, kHeap, 10);
    EXPECT_TRUE(own.ownProcess);
    EXPECT_TRUE(own.entries.empty());
}

TEST_F(InspectorReading, DumpRetriesEightBytesShortOfABlockItCannotReadWhole) {
    process_->readable[0x10000] = std::vector<std::uint8_t>(24, 0xAB);
    std::array<std::uint8_t, 64> bytes{};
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
        bytes.fill(0);
        const std::size_t n =
            readDumpBytes(platform_, kPid, 0x10000, std::span(bytes.data(), c.wanted));
        EXPECT_EQ(n, c.read) << c.wanted;
        EXPECT_EQ(platform_.asked, c.asked) << c.wanted;
        if (n > 0) {
            EXPECT_EQ(bytes[n - 1], 0xAB) << c.wanted;
        }
    }
    platform_.asked.clear();
    EXPECT_EQ(readDumpBytes(platform_, kPid, 0x20000, std::span(bytes.data(), 8)), 0u);
    EXPECT_EQ(platform_.asked, (std::vector<std::size_t>{8}));  // too short to retry

    platform_.removeProcess(kPid);
    EXPECT_EQ(readDumpBytes(platform_, kPid, 0x10000, std::span(bytes.data(), 16)), 0u);
}

}  // namespace
}  // namespace tarnel
