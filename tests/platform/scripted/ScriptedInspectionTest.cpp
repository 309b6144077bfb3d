// The scripted platform's address-space operations answer as scripted, so that tests of the
// inspector can rely on them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scripted/ScriptedPlatform.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

// The only process the fixture scripts; every open and lookup below goes through this id.
constexpr std::uint32_t kPid = 7;

class ScriptedInspection : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptedPlatform::Process& p = platform.addProcess(kPid, "/bin/app");
        // The second mapping has no access bits at all.
        p.mappings = {test::mapping(0x10000, 0x12000, "rw-p", Backing::Heap, "[heap]"),
                      test::mapping(0x20000, 0x21000, "---p")};
        // The blocks at 0x10000 (4 bytes) and 0x10004 (2 bytes) touch, so a read can run from one
        // into the other. The block at 0x10100 stands alone, leaving nothing scripted at 0x10006.
        p.readable[0x10000] = {1, 2, 3, 4};
        p.readable[0x10004] = {5, 6};
        p.readable[0x10100] = {9};
        p.heaps = {
            {0x10000, {test::heapBlock(0x10010, 0x20), test::heapBlock(0x10030, 0x40, true)}},
            {0x20000, {}}};
    }

    ProcessRef open() { return platform.openProcess(kPid, ProcessUse::Read).process; }

    ScriptedPlatform platform;
};

TEST_F(ScriptedInspection, MappingsAndHeapsAnswerAsScriptedThroughAReaderOfThatProcess) {
    const ProcessRef reader = open();
    // Sized to five, not two, so the equality below shows that readMappings leaves exactly the
    // scripted mappings in the vector.
    std::vector<Mapping> mappings(5);
    ASSERT_TRUE(platform.readMappings(reader, mappings));
    EXPECT_EQ(mappings, platform.findProcess(kPid)->mappings);
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(platform.readHeaps(reader, ids));
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{0x10000, 0x20000}));
    std::vector<HeapBlock> blocks;
    // A limit of 1 on a heap of two blocks returns only the first block.
    ASSERT_TRUE(platform.readHeapBlocks(reader, 0x10000, 1, blocks));
    EXPECT_EQ(blocks, std::vector<HeapBlock>{test::heapBlock(0x10010, 0x20)});
    ASSERT_TRUE(platform.readHeapBlocks(reader, 0x20000, 10, blocks));
    EXPECT_TRUE(blocks.empty());
    EXPECT_FALSE(platform.readHeapBlocks(reader, 0x30000, 10, blocks));

    platform.findProcess(kPid)->heapsFail = true;
    EXPECT_FALSE(platform.readHeaps(reader, ids));
    EXPECT_TRUE(ids.empty());

    // Neither a reference for ending nor one of the process a later one replaced reads.
    const ProcessRef ender = platform.openProcess(kPid, ProcessUse::End).process;
    EXPECT_FALSE(platform.readMappings(ender, mappings));
    // Adding the same pid again replaces the process, so the earlier reader no longer reads, and
    // its failed read leaves the vector empty.
    platform.addProcess(kPid, "/bin/app").mappings = {test::mapping(0x1000, 0x2000, "r--p")};
    EXPECT_FALSE(platform.readMappings(reader, mappings));
    EXPECT_TRUE(mappings.empty());
}

TEST_F(ScriptedInspection, ReadsRunAcrossAdjacentBlocksAndStopAtAHole) {
    const ProcessRef reader = open();
    std::uint8_t bytes[8] = {};
    // From 0x10001, bytes 2, 3 and 4 come from the first block and 5 and 6 from the next one; the
    // read stops at 0x10006, so 5 of the 8 bytes are filled.
    ASSERT_EQ(platform.readMemory(reader, 0x10001, bytes), 5U);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 5),
              (std::vector<std::uint8_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(platform.readMemory(reader, 0x10100, std::span(bytes, 1)), 1U);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(platform.readMemory(reader, 0x10006, std::span(bytes, 1)), 0U);
}

}  // namespace
}  // namespace tarnel
