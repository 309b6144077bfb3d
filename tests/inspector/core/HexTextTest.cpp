/*
 * Checks that hexText writes 0x followed by uppercase digits, padded to at least eight, and that
 * readHexText reads each text back to its value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "inspector/core/HexText.h"

namespace tarnel {
namespace {

TEST(HexText, EightDigitsBelow4GbAndEveryDigitAboveReadBackWhole) {
    const struct {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0x00000000"},
        {0x401000, "0x00401000"},
        {0xFFFFFFFF, "0xFFFFFFFF"},
        {0x100000000, "0x100000000"},
        {0x7FFFFFFFF000, "0x7FFFFFFFF000"},
        {std::numeric_limits<std::uint64_t>::max(), "0xFFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexText(c.value), c.text);
        EXPECT_EQ(readHexText(c.text), c.value) << c.text;
    }
}

TEST(HexText, ReadBackTakesOnlyAWholeHexNumber) {
    // The 0x prefix is optional and may be in either case. Missing digits, any other character, a
    // leading space or sign, or more than 64 bits give nullopt.
    EXPECT_EQ(readHexText("7ffd12345000"), 0x7FFD12345000u);
    EXPECT_EQ(readHexText("0X00401000"), 0x401000u);
    for (const char* text :
         {"", "0x", "Not Permit", "0x0040100G", " 0x10", "-0x10", "0x1FFFFFFFFFFFFFFFF"}) {
        EXPECT_EQ(readHexText(text), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace tarnel
