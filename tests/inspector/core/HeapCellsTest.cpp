
/*
 * Checks the heap list's cell texts: an entry row made from a heap block, the placeholder row used
 * when nothing is available, and the heap identifier lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspector/core/HeapCells.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

TEST(HeapCells, EntryRowShowsNumberFullAddressSizeAndWhetherTheBlockIsFree) {
    // Sizes pad to eight hex digits and widen past 0xFFFFFFFF like addresses; the third heapBlock
    // argument moves the mark from the fourth cell to the fifth.
    EXPECT_EQ(heapEntryRow(1, test::heapBlock(0x7F0000021010, 0x30)),
              (HeapEntryRow{"1", "0x7F0000021010", "0x00000030", "*", "", "", "0"}));
    EXPECT_EQ(heapEntryRow(1000, test::heapBlock(0x00401000, 0x100000000, true)),
              (HeapEntryRow{"1000", "0x00401000", "0x100000000", "", "*", "", "0"}));
    EXPECT_EQ(notAvailableHeapRow(), (HeapEntryRow{"0", "Not Available.", "", "", "", "", ""}));
}

TEST(HeapCells, HeapIdLinesStandInAscendingValueOrder) {
    const std::vector<std::uint64_t> heaps = {0x7F0000000000, 0x100000000, 0xFFFFFFFF, 0x01E2F000};
    // Lines are sorted by numeric value, not as text, so 0xFFFFFFFF comes before the longer
    // 0x100000000.
    EXPECT_EQ(heapIdLines(heaps), (std::vector<std::string>{"0x01E2F000", "0xFFFFFFFF",
                                                            "0x100000000", "0x7F0000000000"}));
}

// Numbers clamp to 0 through 30000, overflow included, and other text keeps the position.
TEST(EntryLimit, NumbersClampToTheRangeAndOtherTextsKeepThePosition) {
    const struct {
        const char* text;
        int position;
        int settled;
    } cases[] = {
        {"500", 1000, 500},     {"0", 1000, 0},
        {"30000", 1000, 30000}, {" +42 ", 1000, 42},
        {"30001", 1000, 30000}, {"99999999999999999999999", 1000, 30000},
        {"-1", 1000, 0},        {"-99999999999999999999999", 1000, 0},
        {"", 250, 250},         {"abc", 250, 250},
        {"12abc", 250, 250},    {"1,000", 250, 250},
        {"1.5", 250, 250},      {"-", 250, 250},
        {"--5", 250, 250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settleEntryLimit(c.text, c.position), c.settled) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tarnel
