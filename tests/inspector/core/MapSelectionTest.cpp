#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspector/core/MapSelection.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

using test::heap;
using test::region;

const std::vector<HEAPLIST32> kHeaps = {heap(0x7F0000021000)};

MapRow rowOf(std::uint64_t base, std::uint64_t size, std::uint32_t state, std::uint32_t protect) {
    return mapRow(mapRegion(1, region(base, size, state, protect, MEM_PRIVATE), {}, kHeaps), {});
}

TEST(MapSelection, AccessibleRegionsDumpFromTheirFullAddress) {
    const struct {
        MapRow row;
        bool listHeapEntries;
        std::uint64_t address;
        std::uint64_t size;
    } cases[] = {
        {rowOf(0x7F0000021000, 0x21000, MEM_COMMIT, PAGE_READWRITE), true, 0x7F0000021000, 0x21000},
        {rowOf(0x00400000, 0x1000, MEM_COMMIT, PAGE_READONLY), false, 0x00400000, 0x1000},
        {rowOf(0x7F0000100000, 0x100000000, MEM_COMMIT, PAGE_EXECUTE_READ), false, 0x7F0000100000,
         0x100000000},
        // Guard pages are asked for; the read itself then fails.
        {rowOf(0x7FFD00000000, 0x1000, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD), false,
         0x7FFD00000000, 0x1000},
        {rowOf(0x7FFD00000000, 0x1000, MEM_COMMIT, PAGE_READONLY | PAGE_GUARD), false,
         0x7FFD00000000, 0x1000},
    };
    for (const auto& c : cases) {
        const MapSelection s = selectMapRow(c.row);
        EXPECT_TRUE(s.showDump) << c.row[kMapAddress];
        EXPECT_EQ(s.listHeapEntries, c.listHeapEntries) << c.row[kMapAddress];
        EXPECT_EQ(s.address, c.address);
        EXPECT_EQ(s.size, c.size);
    }
}

TEST(MapSelection, FreeReservedInaccessibleAndClosingRowsShowNothing) {
    const MapRow rows[] = {
        rowOf(0x7F0000000000, 0x100000, MEM_FREE, 0),
        rowOf(0x7F0000000000, 0x100000, MEM_RESERVE, 0),
        rowOf(0x7F0000000000, 0x100000, MEM_COMMIT, PAGE_NOACCESS),  // holds a heap
        mapRow(closingMapRegion(9, 0x7FFFFFFFF000), {}),
    };
    for (const MapRow& row : rows) {
        const MapSelection s = selectMapRow(row);
        EXPECT_FALSE(s.showDump) << row[kMapProtect];
        EXPECT_FALSE(s.listHeapEntries) << row[kMapProtect];
    }
}

}  // namespace
}  // namespace tarnel
