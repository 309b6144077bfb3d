/*
 * Checks the memory map's row texts for region records built by the test helpers. Each case varies
 * one field and reads one column. The cases cover state, protection, type with the owning module's
 * name, the heap identifier, whole rows and the closing row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "inspector/core/MapCells.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

using test::heap;
using test::module;
using test::region;

// Both stages run in order: mapRegion takes the region with the module and heap lists, then mapRow
// turns its result into texts and takes the modules again.
MapRow cells(std::size_t number, const MEMORY_BASIC_INFORMATION& r,
             std::span<const MODULEENTRY32> modules, std::span<const HEAPLIST32> heaps) {
    return mapRow(mapRegion(number, r, modules, heaps), modules);
}

// Only exact values have names; a combination such as commit with reserve, or a type flag, leaves
// the cell empty.
TEST(MapCells, StateCellNamesOnlyTheThreeWholeStates) {
    const struct {
        std::uint32_t state;
        const char* text;
    } cases[] = {
        {MEM_COMMIT, "Commit"},         {MEM_RESERVE, "Reserve"}, {MEM_FREE, "Free"}, {0, ""},
        {MEM_COMMIT | MEM_RESERVE, ""}, {MEM_PRIVATE, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cells(1, region(0x10000, 0x1000, c.state, 0, 0), {}, {})[kMapState], c.text)
            << std::hex << c.state;
    }
}

// Apart from the plain values and 0x104 (read-write with the guard bit), every nonzero value shows
// raw as eight hex digits.
TEST(MapCells, ProtectCellLooksUpTheWholeValue) {
    const struct {
        std::uint32_t protect;
        const char* text;
    } cases[] = {
        {0, ""},
        {0x01, "No Access"},
        {0x02, "Read Only"},
        {0x04, "Read & Write"},
        {0x08, "Write Copy"},
        {0x10, "Execute"},
        {0x20, "Execute & Read"},
        {0x40, "Execute & Read & Write"},
        {0x80, "Execute & Write Copy"},
        {0x104, "Read & Write( Guard )"},
        {0x102, "Protect : 0x00000102"},
        {0x100, "Protect : 0x00000100"},
        {0x204, "Protect : 0x00000204"},
        {0x404, "Protect : 0x00000404"},
        {0x80000001, "Protect : 0x80000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cells(1, region(0x10000, 0x1000, MEM_COMMIT, c.protect, MEM_PRIVATE), {},
                        {})[kMapProtect],
                  c.text)
            << std::hex << c.protect;
    }
}

TEST(MapCells, TypeCellNamesTheFirstModuleThatHoldsTheWholeImageRegion) {
    // The first two modules share a base and the second is larger, so the name chosen depends on
    // list order and on a module holding the whole region.
    const std::vector<MODULEENTRY32> modules = {
        module(0x7F0000000000, 0x200000, "libc.so.6"),
        module(0x7F0000000000, 0x400000, "shadow.so"),
        module(0x00400000, 0x3000, "KERNEL32.DLL"),
        module(0x00500000, 0x1000, "tab\there\nnew\xff"),
    };
    // For example, 0x7F00001FF000 + 0x2000 = 0x7F0000201000 passes libc.so.6's end at
    // 0x7F0000200000 but stays within shadow.so's end at 0x7F0000400000.
    const struct {
        std::uint64_t base;
        std::uint64_t size;
        std::uint32_t type;
        const char* text;
    } cases[] = {
        {0x7F0000000000, 0x1000, MEM_IMAGE, "libc.so.6"},
        {0x7F00001FF000, 0x1000, MEM_IMAGE, "libc.so.6"},  // ends where the module ends
        {0x7F00001FF000, 0x2000, MEM_IMAGE, "shadow.so"},  // runs past the first holder
        {0x00400000, 0x3000, MEM_IMAGE, "KERNEL32.DLL"},
        {0x00500000, 0x1000, MEM_IMAGE, "tab\\there\\nnew\\377"},  // a name that breaks no line
        {0x003FF000, 0x2000, MEM_IMAGE, "Image"},                  // starts before the module
        {0x00402000, 0x2000, MEM_IMAGE, "Image"},                  // ends after it
        // Its end wraps to 0, which must not pass for an end inside a module.
        {0xFFFFFFFFFFFFF000, 0x1000, MEM_IMAGE, "Image"},
        {0x7F0000000000, 0x1000, MEM_PRIVATE, "Private"},
        {0x7F0000000000, 0x1000, MEM_MAPPED, "Map"},
        {0x7F0000000000, 0x1000, 0, ""},
        {0x7F0000000000, 0x1000, MEM_IMAGE | MEM_PRIVATE, ""},
    };
    for (const auto& c : cases) {
        const auto r = region(c.base, c.size, MEM_COMMIT, PAGE_READONLY, c.type);
        EXPECT_EQ(cells(1, r, modules, {})[kMapType], c.text) << std::hex << c.base;
    }
    // With no module list, an image region falls back to the generic Image text.
    EXPECT_EQ(cells(1, region(0x00400000, 0x1000, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE), {},
                    {})[kMapType],
              "Image");
}

TEST(MapCells, HeapCellNumbersTheFirstHeapInSnapshotOrderWithinTheRegion) {
    // Identifiers are list positions counted from 1, not address order: the first case holds the
    // first and third heaps and gets ID1.
    const std::vector<HEAPLIST32> heaps = {heap(0x7F0000021000), heap(0x555555559000),
                                           heap(0x7F0000000000)};
    const struct {
        std::uint64_t base;
        std::uint64_t size;
        const char* text;
    } cases[] = {
        {0x7F0000000000, 0x100000, "ID1"},  // holds the first and the third
        {0x555555559000, 0x21000, "ID2"},   // starts at the identifier
        {0x555555558000, 0x1001, "ID2"},    // its last byte is the identifier
        {0x555555558000, 0x1000, ""},       // ends just below it
        {0x55555555A000, 0x1000, ""},
    };
    // A region holds an identifier from its base through base + size - 1. For example,
    // 0x555555558000 + 0x1001 - 1 = 0x555555559000 matches, and one byte less does not.
    for (const auto& c : cases) {
        const auto r = region(c.base, c.size, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE);
        EXPECT_EQ(cells(1, r, {}, heaps)[kMapHeap], c.text) << std::hex << c.base;
    }
}

TEST(MapCells, RowsShowTheirNumberAndFullHexAddressAndSize) {
    const std::vector<HEAPLIST32> heaps = {heap(0x7FFD12346000)};
    // 0x7FFD12345000 + 0x21000 = 0x7FFD12366000 covers the heap at 0x7FFD12346000, hence ID1; the
    // size pads to eight digits.
    EXPECT_EQ(
        cells(3, region(0x7FFD12345000, 0x21000, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE), {},
              heaps),
        (MapRow{"3", "0x7FFD12345000", "0x00021000", "Commit", "Read & Write", "Private", "ID1"}));
    EXPECT_EQ(cells(1, region(0, 0x10000, MEM_FREE, 0, 0), {}, heaps),
              (MapRow{"1", "0x00000000", "0x00010000", "Free", "", "", ""}));
    // A reserved region with protection 0 has an empty protection cell but still shows its type; a
    // size above 32 bits gets nine digits.
    EXPECT_EQ(cells(12, region(0x00010000, 0x100000000, MEM_RESERVE, 0, MEM_PRIVATE), {}, {}),
              (MapRow{"12", "0x00010000", "0x100000000", "Reserve", "", "Private", ""}));
}

TEST(MapCells, ClosingRowHoldsNumberAddressAndNotPermitOnly) {
    EXPECT_EQ(mapRow(closingMapRegion(7, 0x7FFFFFFFF000), {}),
              (MapRow{"7", "0x7FFFFFFFF000", "", "", "Not Permit", "", ""}));
}

}  // namespace
}  // namespace tarnel
