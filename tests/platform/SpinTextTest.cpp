#include <gtest/gtest.h>

#include <climits>

#include "platform/SpinText.h"

namespace tarnel {
namespace {

// A range that reaches below zero, and one as wide as an int: however long the digits, the
// settled value stays the nearer end and never wraps.
TEST(SpinText, NumbersClampToEitherEndOfAnyRange) {
    const struct {
        const char* text;
        int lowest;
        int highest;
        int settled;
    } cases[] = {
        {"-7", -50, 50, -7},
        {"-51", -50, 50, -50},
        {"51", -50, 50, 50},
        {"-0", -50, 50, 0},
        {"\v\f-12\n", -50, 50, -12},
        {"2147483647", INT_MIN, INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MAX, INT_MIN},
        {"2147483648", INT_MIN, INT_MAX, INT_MAX},
        {"-2147483649", INT_MIN, INT_MAX, INT_MIN},
        {"99999999999999999999999999", INT_MIN, INT_MAX, INT_MAX},
        {"-99999999999999999999999999", INT_MIN, INT_MAX, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settleSpinText(c.text, 3, c.lowest, c.highest), c.settled)
            << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tarnel
