/*
 * Checks what selectMapRow picks from a displayed row: whether a dump is shown, from which address
 * and for how many bytes, and whether heap entries are listed. Every row is built through
 * mappingRegion and mapRow against one heap identifier.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspector/core/MapSelection.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

const std::vector<std::uint64_t> kHeaps = {0x7F0000021000};

// Row 1 for a mapping from base of size bytes, with no modules. Its Heap cell names kHeaps'
// identifier when the range holds it.
MapRow rowOf(std::uint64_t base, std::uint64_t size, const char* perms) {
    return mapRow(mappingRegion(1, test::mapping(base, base + size, perms), {}, kHeaps), {});
}

// Address and size come back at full width, here up to a 4 GB size. Of these cases, only the first
// region holds the heap.
TEST(MapSelection, AccessibleRegionsDumpFromTheirFullAddress) {
    const struct {
        MapRow row;
        bool listHeapEntries;
        std::uint64_t address;
        std::uint64_t size;
    } cases[] = {
        {rowOf(0x7F0000021000, 0x21000, "rw-p"), true, 0x7F0000021000, 0x21000},
        {rowOf(0x00400000, 0x1000, "r--p"), false, 0x00400000, 0x1000},
        {rowOf(0x7F0000100000, 0x100000000, "r-xp"), false, 0x7F0000100000, 0x100000000},
        // Write-only and execute-only pages are asked for; the read itself then fails.
        {rowOf(0x7FFD00000000, 0x1000, "-w-p"), false, 0x7FFD00000000, 0x1000},
        {rowOf(0x7FFD00000000, 0x1000, "--xp"), false, 0x7FFD00000000, 0x1000},
    };
    for (const auto& c : cases) {
        const MapSelection s = selectMapRow(c.row);
        EXPECT_TRUE(s.showDump) << c.row[kMapAddress];
        EXPECT_EQ(s.listHeapEntries, c.listHeapEntries) << c.row[kMapAddress];
        EXPECT_EQ(s.address, c.address);
        EXPECT_EQ(s.size, c.size);
    }
}

// The reserved region holds the heap identifier, yet it lists no entries.
TEST(MapSelection, FreeReservedAndClosingRowsShowNothing) {
    const MapRow rows[] = {
        mapRow(freeRegion(1, 0x7F0000000000, 0x7F0000100000, kHeaps), {}),
        rowOf(0x7F0000000000, 0x100000, "---p"),  // holds a heap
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
