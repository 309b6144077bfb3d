/*
 * Checks the text mapFileText builds for a saved map. The text is a Process line with the name
 * after a tab, then an empty line, then one line per row in the order given. Every line ends in CR
 * LF, cells are joined by tabs, and tabs and line breaks inside any text become spaces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inspector/core/MapFile.h"

namespace tarnel {
namespace {

// Hands mapFileText the row count and a callback that returns row i, which it calls for each i
// below that count.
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
    EXPECT_EQ(fileOf("my\tapp\n", rows),
              "Process\tmy app \r\n"
              "\r\n"
              "1\t0x00400000\t0x00001000\tCommit\tRead Only\todd name  .so\t\r\n");
}

}  // namespace
}  // namespace tarnel
