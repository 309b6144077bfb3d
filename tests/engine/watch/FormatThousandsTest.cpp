/*
 * Checks that formatThousands puts a comma before each group of three digits counted from the
 * right and keeps a leading minus, across both limits of std::int64_t, the minimum being the one
 * value whose magnitude no int64 holds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/watch/FormatThousands.h"

namespace tarnel {
namespace {

TEST(FormatThousands, GroupsDigitsAndKeepsTheSign) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {-123, "-123"},
        {-123456, "-123,456"},
        {1234567, "1,234,567"},
        {-4096, "-4,096"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatThousands(c.value), c.text) << c.value;
    }
}

}  // namespace
}  // namespace tarnel
