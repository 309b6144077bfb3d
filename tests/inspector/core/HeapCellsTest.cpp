#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspector/core/HeapCells.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

TEST(HeapCells, EntryRowShowsNumberFullAddressSizeAndWhetherTheBlockIsFree) {
    EXPECT_EQ(heapEntryRow(1, test::heapBlock(0x7F0000021010, 0x30)),
              (HeapEntryRow{"1", "0x7F0000021010", "0x00000030", "*", "", "", "0"}));
    EXPECT_EQ(heapEntryRow(1000, test::heapBlock(0x00401000, 0x100000000, true)),
              (HeapEntryRow{"1000", "0x00401000", "0x100000000", "", "*", "", "0"}));
    EXPECT_EQ(notAvailableHeapRow(), (HeapEntryRow{"0", "Not Available.", "", "", "", "", ""}));
}

TEST(HeapCells, HeapIdLinesStandInAscendingValueOrder) {
    const std::vector<std::uint64_t> heaps = {0x7F0000000000, 0x100000000, 0xFFFFFFFF, 0x01E2F000};
    EXPECT_EQ(heapIdLines(heaps), (std::vector<std::string>{"0x01E2F000", "0xFFFFFFFF",
                                                            "0x100000000", "0x7F0000000000"}));
}

}  // namespace
}  // namespace tarnel
