/*
 * Checks that settleCycleText reads typed cycle text the way the up-down control settles it. One
 * optionally signed decimal number with surrounding whitespace is clamped to 100 through 5000,
 * even when it overflows an integer, and any other text keeps the current position.
 */
#include <gtest/gtest.h>

#include "engine/watch/CycleSetting.h"

namespace tarnel {
namespace {

TEST(CycleSetting, TextSettlesAsTheUpDownControlWould) {
    // 750 lies inside the range, so a kept position cannot be mistaken for a clamped one.
    constexpr std::int32_t kCurrent = 750;
    const struct {
        const char* text;
        std::int32_t position;
    } cases[] = {
        {"100", 100},        {"5000", 5000},    {"2500", 2500},
        {"0250", 250},       {" 300 ", 300},    {"\t300\r\n", 300},
        {"+400", 400},       {"99", 100},       {"0", 100},
        {"-20", 100},        {"5001", 5000},    {"99999999999999999999999", 5000},
        {"", kCurrent},      {"   ", kCurrent}, {"-", kCurrent},
        {"abc", kCurrent},   {"12a", kCurrent}, {"1 000", kCurrent},
        {"1,000", kCurrent}, {"1e3", kCurrent}, {"0x100", kCurrent},
        {"1.5", kCurrent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settleCycleText(c.text, kCurrent), c.position) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tarnel
