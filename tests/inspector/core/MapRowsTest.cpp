
/*
 * Checks how one region becomes the map's seven display cells, how CompareMapRows orders the cells
 * of one column, which rows selectMapRow lets show a dump or heap entries, and the saved map text.
 * Regions come from mappingRegion, which takes a walk number, a mapping, the modules and the heap
 * identifiers, or from freeRegion and closingMapRegion. mapRow then takes the modules again to
 * name the Type cell. The ordering tests sort single cells with a stable sort, so each expected
 * list is exactly the order the comparison gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "inspector/core/MapRows.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

using test::mapping;

// Number, mapping, modules and heaps go to mappingRegion, and the same modules go on to mapRow.
MapRow cells(std::size_t number, const Mapping& m, std::span<const Module> modules,
             std::span<const std::uint64_t> heaps) {
    return mapRow(mappingRegion(number, m, modules, heaps), modules);
}

Module module(std::uint64_t base, std::uint64_t size, const char* name) {
    return {base, size, name, std::string("/lib/") + name};
}

// Any of read, write or execute makes a committed region. Plain --- makes a reserved one, even for
// a shared file, and a free region shows Free.
TEST(MapCells, StateCellNamesCommittedReservedAndFreeRegions) {
    EXPECT_EQ(cells(1, mapping(0x10000, 0x11000, "r--p"), {}, {})[kMapState], "Commit");
    EXPECT_EQ(cells(1, mapping(0x10000, 0x11000, "-w-p"), {}, {})[kMapState], "Commit");
    EXPECT_EQ(cells(1, mapping(0x10000, 0x11000, "---p"), {}, {})[kMapState], "Reserve");
    EXPECT_EQ(
        cells(1, mapping(0x10000, 0x11000, "---s", Backing::File, "/f", 9), {}, {})[kMapState],
        "Reserve");
    EXPECT_EQ(mapRow(freeRegion(1, 0, 0x10000, {}), {})[kMapState], "Free");
}

// Write alone still reads as Read & Write. Write on a private File or ElfFile mapping reads as
// Write Copy, while shared or anonymous writable memory stays Read & Write. Execute goes first,
// and no permission at all leaves the cell empty.
TEST(MapCells, ProtectCellFollowsThePermissionsAndWriteCopiesPrivateFiles) {
    const struct {
        const char* perms;
        Backing backing;
        const char* text;
    } cases[] = {
        {"---p", Backing::PrivateAnonymous, ""},
        {"r--p", Backing::PrivateAnonymous, "Read Only"},
        {"r--p", Backing::File, "Read Only"},
        {"rw-p", Backing::PrivateAnonymous, "Read & Write"},
        {"-w-p", Backing::Heap, "Read & Write"},
        {"rw-s", Backing::SharedAnonymous, "Read & Write"},
        {"rw-p", Backing::File, "Write Copy"},
        {"-w-p", Backing::ElfFile, "Write Copy"},
        {"rw-s", Backing::File, "Read & Write"},
        {"--xp", Backing::PrivateAnonymous, "Execute"},
        {"r-xp", Backing::ElfFile, "Execute & Read"},
        {"r-xp", Backing::Vdso, "Execute & Read"},
        {"rwxp", Backing::PrivateAnonymous, "Execute & Read & Write"},
        {"-wxp", Backing::Stack, "Execute & Read & Write"},
        {"rwxs", Backing::File, "Execute & Read & Write"},
        {"rwxp", Backing::File, "Execute & Write Copy"},
        {"-wxp", Backing::ElfFile, "Execute & Write Copy"},
    };
    for (const auto& c : cases) {
        const Mapping m = mapping(0x10000, 0x11000, c.perms, c.backing);
        // The message prints the backing as a number so a failing case can be told apart.
        EXPECT_EQ(cells(1, m, {}, {})[kMapProtect], c.text)
            << c.perms << " " << static_cast<int>(c.backing);
    }
    EXPECT_EQ(mapRow(freeRegion(1, 0, 0x10000, {}), {})[kMapProtect], "");
}

// ElfFile and Vdso regions take the name of the first listed module whose range holds the whole
// region, else Image. File and shared anonymous memory read Map, and the other anonymous kinds
// read Private.
TEST(MapCells, TypeCellNamesTheFirstModuleThatHoldsTheWholeImageRegion) {
    const std::vector<Module> modules = {
        module(0x7F0000000000, 0x200000, "libc.so.6"),
        module(0x7F0000000000, 0x400000, "shadow.so"),
        module(0x00400000, 0x3000, "KERNEL32.DLL"),
        module(0x00500000, 0x1000, "tab\there\nnew\xff"),
    };
    const struct {
        std::uint64_t base;
        std::uint64_t size;
        Backing backing;
        const char* text;
    } cases[] = {
        {0x7F0000000000, 0x1000, Backing::ElfFile, "libc.so.6"},
        {0x7F00001FF000, 0x1000, Backing::ElfFile, "libc.so.6"},  // ends where the module ends
        {0x7F00001FF000, 0x2000, Backing::ElfFile, "shadow.so"},  // runs past the first holder
        {0x00400000, 0x3000, Backing::ElfFile, "KERNEL32.DLL"},
        {0x00500000, 0x1000, Backing::ElfFile, "tab\\there\\nnew\\377"},  // breaks no line
        {0x003FF000, 0x2000, Backing::ElfFile, "Image"},  // starts before the module
        {0x00402000, 0x2000, Backing::ElfFile, "Image"},  // ends after it
        // Its end wraps to 0, which must not pass for an end inside a module.
        {0xFFFFFFFFFFFFF000, 0x1000, Backing::ElfFile, "Image"},
        {0x7F0000000000, 0x1000, Backing::Vdso, "libc.so.6"},
        {0x7FFC00100000, 0x2000, Backing::Vdso, "Image"},
        {0x7F0000000000, 0x1000, Backing::File, "Map"},
        {0x7F0000000000, 0x1000, Backing::SharedAnonymous, "Map"},
        {0x7F0000000000, 0x1000, Backing::PrivateAnonymous, "Private"},
        {0x7F0000000000, 0x1000, Backing::Heap, "Private"},
        {0x7F0000000000, 0x1000, Backing::Stack, "Private"},
        {0x7F0000000000, 0x1000, Backing::Special, "Private"},
    };
    for (const auto& c : cases) {
        // In the third case the region ends at 0x7F00001FF000 + 0x2000 = 0x7F0000201000, past
        // libc.so.6's end at 0x7F0000200000. So shadow.so, ending at 0x7F0000400000, is the first
        // holder. Names are escaped as C text, the 0xFF byte as \377, so the cell never holds a
        // tab or line break.
        const Mapping m = mapping(c.base, c.base + c.size, "r--p", c.backing);
        EXPECT_EQ(cells(1, m, modules, {})[kMapType], c.text) << std::hex << c.base;
    }
    // An ElfFile region with no modules at all is Image.
    EXPECT_EQ(cells(1, mapping(0x00400000, 0x401000, "r--p", Backing::ElfFile), {}, {})[kMapType],
              "Image");
    // A free region has no type, whatever modules are given.
    EXPECT_EQ(mapRow(freeRegion(1, 0, 0x10000, {}), modules)[kMapType], "");
}

// The cell is ID n for the first identifier, in list order, that lies in the half-open range
// [base, base + size), with n counting from 1. The first case holds the third and the first
// identifiers and shows ID1. 0x555555558000 + 0x1000 ends exactly at the second identifier and
// shows nothing.
TEST(MapCells, HeapCellNumbersTheFirstHeapInTheHeapsOrderWithinTheRegion) {
    const std::vector<std::uint64_t> heaps = {0x7F0000021000, 0x555555559000, 0x7F0000000000};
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
    for (const auto& c : cases) {
        const Mapping m = mapping(c.base, c.base + c.size, "rw-p");
        EXPECT_EQ(cells(1, m, {}, heaps)[kMapHeap], c.text) << std::hex << c.base;
    }
}

// The number is decimal. Address and size are upper-case hex with at least eight digits, growing
// when needed, as 0x100000000 for a 4 GB size.
TEST(MapCells, RowsShowTheirNumberAndFullHexAddressAndSize) {
    const std::vector<std::uint64_t> heaps = {0x7FFD12346000};
    EXPECT_EQ(
        cells(3, mapping(0x7FFD12345000, 0x7FFD12366000, "rw-p", Backing::Heap), {}, heaps),
        (MapRow{"3", "0x7FFD12345000", "0x00021000", "Commit", "Read & Write", "Private", "ID1"}));
    // A free region shows no protection, type or heap, even when built with heap identifiers.
    EXPECT_EQ(mapRow(freeRegion(1, 0, 0x10000, heaps), {}),
              (MapRow{"1", "0x00000000", "0x00010000", "Free", "", "", ""}));
    // A no-access anonymous region still shows its Private type, but no protection.
    EXPECT_EQ(cells(12, mapping(0x00010000, 0x100010000, "---p"), {}, {}),
              (MapRow{"12", "0x00010000", "0x100000000", "Reserve", "", "Private", ""}));
}

// The closing row has only number, address and Not Permit; its size and the other cells stay
// empty.
TEST(MapCells, ClosingRowHoldsNumberAddressAndNotPermitOnly) {
    EXPECT_EQ(mapRow(closingMapRegion(7, 0x7FFFFFFFF000), {}),
              (MapRow{"7", "0x7FFFFFFFF000", "", "", "Not Permit", "", ""}));
}

using Cells = std::vector<std::string>;

// Sorts one column's cells by CompareMapRows. stable_sort keeps cells that compare equal in their
// given order, so each expectation is fixed.
Cells sorted(Cells cells, int column, bool ascending) {
    std::stable_sort(cells.begin(), cells.end(), [&](const std::string& a, const std::string& b) {
        return CompareMapRows(a, b, column, ascending) < 0;
    });
    return cells;
}

Cells reversed(Cells cells) {
    std::reverse(cells.begin(), cells.end());
    return cells;
}

// Commas are ignored, so 1,000 counts as 1000 and sorts last. A text compare would put 10 before
// 2.
TEST(CompareMapRows, NumberColumnComparesNumbersWithoutSeparators) {
    const Cells ascending = {"1", "2", "10", "999", "1,000"};
    EXPECT_EQ(sorted({"10", "1,000", "2", "999", "1"}, kMapNo, true), ascending);
    EXPECT_EQ(sorted({"10", "1,000", "2", "999", "1"}, kMapNo, false), reversed(ascending));
}

// Descending is the exact reverse of ascending, with the empty cell last.
TEST(CompareMapRows, TypeColumnPutsEmptyFirstThenTextsIgnoringCase) {
    const Cells ascending = {"", "Image", "KERNEL32.DLL", "libc.so.6", "Map", "Private"};
    const Cells shuffled = {"Private", "Map", "KERNEL32.DLL", "", "Image", "libc.so.6"};
    EXPECT_EQ(sorted(shuffled, kMapType, true), ascending);
    EXPECT_EQ(sorted(shuffled, kMapType, false), reversed(ascending));
    EXPECT_EQ(CompareMapRows("MAP", "map", kMapType, true), 0);
}

// Bytes compare unsigned: 0xC3 is above 'z' (0x7A), so the UTF-8 name sorts after zlib.so. A text
// that is a prefix of another comes first.
TEST(CompareMapRows, TextsCompareAsUnsignedBytesWithAPrefixFirst) {
    EXPECT_LT(CompareMapRows("Read & Write", "Read & Write( Guard )", kMapProtect, true), 0);
    EXPECT_GT(CompareMapRows("\xC3\xA9tude.so", "zlib.so", kMapType, true), 0);
    EXPECT_LT(CompareMapRows("ID2", "ID3", kMapHeap, true), 0);
}

// Hex cells compare by value; as text, 0x100000000 would precede 0xFFFFFFFF. The closing row's
// empty Size sorts before 0x00000000.
TEST(CompareMapRows, AddressAndSizeCompareByValueAcrossDigitWidths) {
    const Cells ascending = {"0x00401000", "0xFFFFFFFF", "0x100000000", "0x7FFFFFFFF000"};
    const Cells shuffled = {"0x100000000", "0x7FFFFFFFF000", "0xFFFFFFFF", "0x00401000"};
    for (int column : {kMapAddress, kMapSize}) {
        EXPECT_EQ(sorted(shuffled, column, true), ascending) << column;
        EXPECT_EQ(sorted(shuffled, column, false), reversed(ascending)) << column;
    }
    // The closing row has no size.
    EXPECT_EQ(sorted({"0x00001000", "", "0x00000000"}, kMapSize, true),
              (Cells{"", "0x00000000", "0x00001000"}));
}

TEST(CompareMapRows, FoldsCaseWithTheLocalesMultibyteMapping) {
    // setlocale's result may be overwritten by the next call, so the current name is copied first.
    // A failed call leaves the locale unchanged, so the skip needs no restore.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // The two names differ only in the case of their first, two-byte character.
    const int capitalFirst = CompareMapRows("\xC3\x84RGER.SO", "\xC3\xA4rger.so", kMapType, true);
    // Restored before the check, so the tests after this one run under the saved locale whatever
    // the result.
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(capitalFirst, 0);
}

// The one heap identifier, at the start of the first dump case's region.
const std::vector<std::uint64_t> kHeaps = {0x7F0000021000};

// Row 1 for one mapping from base of size bytes, with no modules and with kHeaps.
MapRow rowOf(std::uint64_t base, std::uint64_t size, const char* perms) {
    return mapRow(mappingRegion(1, test::mapping(base, base + size, perms), {}, kHeaps), {});
}

// Each committed region here shows a dump from its address for its size, both read back from the
// full hex cells, up to a 4 GB size. Heap entries are listed for the region whose Heap cell names
// a heap.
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

// The reserved row holds kHeaps' identifier, since 0x7F0000021000 lies between 0x7F0000000000 and
// 0x7F0000100000, yet it lists nothing.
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

// Rows go to mapFileText by count and an index callback.
std::string fileOf(std::string_view name, const std::vector<MapRow>& rows) {
    return mapFileText(name, rows.size(), [&](std::size_t i) { return rows[i]; });
}

TEST(MapFile, EmptyMapHoldsTheHeaderAndTheEmptyLine) {
    EXPECT_EQ(fileOf("firefox-esr", {}), "Process\tfirefox-esr\r\n\r\n");
}

TEST(MapFile, RowsStandAsGivenWithSixTabsEach) {
    // As sorted by size: each row keeps its walk number.
    const std::vector<MapRow> rows = {
        {"4", "0x7FFFFFFFF000", "", "", "Not Permit", "", ""},
        {"1", "0x00000000", "0x00010000", "Free", "", "", ""},
        {"3", "0x7FFD12345000", "0x00021000", "Commit", "Read & Write", "Private", "ID1"},
    };
    // Empty cells keep their tabs, so every line has six. Rows keep the given order and their own
    // numbers.
    EXPECT_EQ(fileOf("bash", rows),
              "Process\tbash\r\n"
              "\r\n"
              "4\t0x7FFFFFFFF000\t\t\tNot Permit\t\t\r\n"
              "1\t0x00000000\t0x00010000\tFree\t\t\t\r\n"
              "3\t0x7FFD12345000\t0x00021000\tCommit\tRead & Write\tPrivate\tID1\r\n");
}

TEST(MapFile, TabsAndLineBreaksInsideTextsBecomeSpaces) {
    const std::vector<MapRow> rows = {
        {"1", "0x00400000", "0x00001000", "Commit", "Read Only", "odd\tname\r\n.so", ""},
    };
    // Tab, CR and LF each become one space: my\tapp\n gives "my app ", and \r\n gives two spaces.
    EXPECT_EQ(fileOf("my\tapp\n", rows),
              "Process\tmy app \r\n"
              "\r\n"
              "1\t0x00400000\t0x00001000\tCommit\tRead Only\todd name  .so\t\r\n");
}

}  // namespace
}  // namespace tarnel
