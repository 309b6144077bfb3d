/*
 * Tests compareProcessCells, which orders two cell texts of one column in either direction, and
 * pidFromText. The name column compares case-insensitively byte by byte, with bytes taken as
 * unsigned. Every other column compares by value the number at the start of the text, read past
 * any leading space and minus sign and ignoring thousands commas. A text with no digits reads as
 * 0. The Utf8Ctype fixture switches LC_CTYPE to C.UTF-8 so that multibyte letters are lowered too,
 * and puts the earlier locale back afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/processlist/ProcessRows.h"
#include "app/processlist/ProcessSort.h"

namespace tarnel {
namespace {

// Reduces a result to -1, 0 or 1, since only the sign of compareProcessCells is checked.
int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(CompareProcessCells, OrdersNamesIgnoringCaseAndNumbersByValue) {
    const struct {
        int column;
        bool ascending;
        const char* a;
        const char* b;
        int expected;  // -1: a first, 1: b first, 0: open
    } cases[] = {
        {kColumnName, true, "editor", "Notepad", -1},
        {kColumnName, false, "editor", "Notepad", 1},
        {kColumnName, true, "NOTEPAD", "notepad", 0},
        {kColumnName, true, "bash", "bash2", -1},
        {kColumnName, true, "a_b", "aB", -1},           // '_' sorts before a lowered 'b'
        {kColumnName, true, "\xC3\xA9mile", "zsh", 1},  // bytes compare unsigned
        {kColumnName, true, "10", "9", -1},             // names are texts, not numbers
        {kColumnMemUsage, true, "9,999", "12,345,678", -1},
        {kColumnMemUsage, false, "9,999", "12,345,678", 1},
        {kColumnMemUsage, true, "1,000", "1000", 0},
        {kColumnMemUsage, false, "1,000", "1000", 0},
        {kColumnPid, true, "100", "99", 1},
        {kColumnCpu, true, "-5", "3", -1},
        {kColumnIoRead, true, "12abc", "3", 1},  // the leading number counts
        {kColumnIoRead, true, "abc", "0", 0},    // no number reads as 0
        {kColumnIoRead, true, "", "5", -1},
        {kColumnIoRead, true, " 7", "6", 1},
        {kColumnIoWrite, true, "nan", "-1", 1},  // only digits start a number
        {kColumnIoWrite, true, "inf", "1", -1},
    };
    for (const auto& c : cases) {
        // In a descending sort the signs of non-zero results flip, and ties stay 0 in both
        // directions.
        EXPECT_EQ(sign(compareProcessCells(c.column, c.ascending, c.a, c.b)), c.expected)
            << c.column << (c.ascending ? " up " : " down ") << c.a << " | " << c.b;
    }
}

class Utf8Ctype : public ::testing::Test {
  protected:
    void SetUp() override {
        // The locale name is copied into a string because setlocale may reuse the buffer behind
        // the pointer it returns on a later call.
        previous_ = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }

  private:
    std::string previous_;
};

TEST_F(Utf8Ctype, LowersMultibyteLettersAndPassesStrayBytes) {
    // Under a UTF-8 LC_CTYPE, É (C3 89) lowers to é (C3 A9), so the two names compare equal.
    EXPECT_EQ(compareProcessCells(kColumnName, true,
                                  "\xC3\x89"
                                  "cole",
                                  "\xC3\xA9"
                                  "cole"),
              0);
    EXPECT_LT(compareProcessCells(kColumnName, true,
                                  "\xC3\x89"
                                  "a",
                                  "\xC3\xA9"
                                  "b"),
              0);
    // U+023A lowers to U+2C65, which is a byte longer.
    EXPECT_EQ(compareProcessCells(kColumnName, true, "x\xC8\xBAy", "x\xE2\xB1\xA5y"), 0);
    // Bytes that are not valid UTF-8 are compared unchanged and unsigned, so 0xFF sorts after
    // 0xFE.
    EXPECT_GT(compareProcessCells(kColumnName, true, "a\xFF", "a\xFE"), 0);
    EXPECT_EQ(compareProcessCells(kColumnName, true, "\xC3", "\xC3"), 0);
    // 'A' lowers to 'a', which sorts before 'b' before the lone lead byte is reached.
    EXPECT_LT(compareProcessCells(kColumnName, true, "A\xC3", "b"), 0);
}

TEST(PidFromText, ReadsTheLeadingDecimalNumber) {
    EXPECT_EQ(pidFromText("4242"), 4242u);
    // Leading spaces are skipped, reading stops at the first non-digit, and text without digits
    // gives 0.
    EXPECT_EQ(pidFromText(" 17"), 17u);
    EXPECT_EQ(pidFromText("31x"), 31u);
    EXPECT_EQ(pidFromText(""), 0u);
    EXPECT_EQ(pidFromText("pid"), 0u);
}

}  // namespace
}  // namespace tarnel
