#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspector/core/HeapCells.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

TEST(HeapCells, EntryRowShowsNumberFullAddressSizeFlagsAndLockCount) {
    EXPECT_EQ(heapEntryRow(1, test::heapEntry(0x7F0000021010, 0x30, LF32_FIXED, 0)),
              (HeapEntryRow{"1", "0x7F0000021010", "0x00000030", "*", "", "", "0"}));
    EXPECT_EQ(heapEntryRow(1000, test::heapEntry(0x00401000, 0x100000000, LF32_FREE, 3)),
              (HeapEntryRow{"1000", "0x00401000", "0x100000000", "", "*", "", "3"}));
    EXPECT_EQ(notAvailableHeapRow(), (HeapEntryRow{"0", "Not Available.", "", "", "", "", ""}));
}

TEST(HeapCells, EachFlagColumnMarksItsOwnFlag) {
    const struct {
        std::uint32_t flags;
        const char* fixed;
        const char* free;
        const char* moveable;
    } cases[] = {
        {0, "", "", ""},
        {LF32_FIXED, "*", "", ""},
        {LF32_FREE, "", "*", ""},
        {LF32_MOVEABLE, "", "", "*"},
        {LF32_FIXED | LF32_FREE | LF32_MOVEABLE, "*", "*", "*"},
        {8, "", "", ""},
    };
    for (const auto& c : cases) {
        const HeapEntryRow row = heapEntryRow(1, test::heapEntry(0x1000, 0x10, c.flags, 0));
        EXPECT_EQ(row[kHeapEntryFixed], c.fixed) << c.flags;
        EXPECT_EQ(row[kHeapEntryFree], c.free) << c.flags;
        EXPECT_EQ(row[kHeapEntryMoveable], c.moveable) << c.flags;
    }
}

TEST(HeapCells, HeapIdLinesStandInAscendingValueOrder) {
    const std::vector<HEAPLIST32> heaps = {test::heap(0x7F0000000000), test::heap(0x100000000),
                                           test::heap(0xFFFFFFFF), test::heap(0x01E2F000)};
    EXPECT_EQ(heapIdLines(heaps), (std::vector<std::string>{"0x01E2F000", "0xFFFFFFFF",
                                                            "0x100000000", "0x7F0000000000"}));
}

}  // namespace
}  // namespace tarnel
