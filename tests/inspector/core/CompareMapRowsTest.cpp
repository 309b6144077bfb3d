/*
 * Checks CompareMapRows one column at a time by stable-sorting lists of single cell texts. Number
 * cells compare by value and ignore commas, and address and size cells compare by hex value
 * whatever their width. Other texts compare as unsigned bytes, with case folded through the
 * locale. Descending order must be the exact reverse of ascending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "inspector/core/CompareMapRows.h"
#include "inspector/core/MapCells.h"

namespace tarnel {
namespace {

using Cells = std::vector<std::string>;

// A stable sort leaves equal cells in input order, so no expected list holds two cells that
// compare equal.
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

TEST(CompareMapRows, NumberColumnComparesNumbersWithoutSeparators) {
    const Cells ascending = {"1", "2", "10", "999", "1,000"};
    EXPECT_EQ(sorted({"10", "1,000", "2", "999", "1"}, kMapNo, true), ascending);
    EXPECT_EQ(sorted({"10", "1,000", "2", "999", "1"}, kMapNo, false), reversed(ascending));
}

TEST(CompareMapRows, TypeColumnPutsEmptyFirstThenTextsIgnoringCase) {
    const Cells ascending = {"", "Image", "KERNEL32.DLL", "libc.so.6", "Map", "Private"};
    const Cells shuffled = {"Private", "Map", "KERNEL32.DLL", "", "Image", "libc.so.6"};
    EXPECT_EQ(sorted(shuffled, kMapType, true), ascending);
    EXPECT_EQ(sorted(shuffled, kMapType, false), reversed(ascending));
    EXPECT_EQ(CompareMapRows("MAP", "map", kMapType, true), 0);
}

TEST(CompareMapRows, TextsCompareAsUnsignedBytesWithAPrefixFirst) {
    EXPECT_LT(CompareMapRows("Read & Write", "Read & Write( Guard )", kMapProtect, true), 0);
    // As unsigned bytes, the lead byte 0xC3 ranks above 'z' (0x7A), so this name compares greater.
    EXPECT_GT(CompareMapRows("\xC3\xA9tude.so", "zlib.so", kMapType, true), 0);
    EXPECT_LT(CompareMapRows("ID2", "ID3", kMapHeap, true), 0);
}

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
    // The name is copied because the next setlocale call may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // The two names differ only in case, with one letter a two-byte UTF-8 sequence, so equality
    // needs the locale's multibyte case mapping. The locale is restored before the result is
    // checked.
    const int capitalFirst = CompareMapRows("\xC3\x84RGER.SO", "\xC3\xA4rger.so", kMapType, true);
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(capitalFirst, 0);
}

}  // namespace
}  // namespace tarnel
