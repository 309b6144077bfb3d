/*
 * Checks settleEntryLimit. Whole decimal numbers, with one optional sign and surrounding spaces,
 * are clamped to 0 through 30000 even when they overflow. Any other text keeps the given position.
 */
#include <gtest/gtest.h>

#include "inspector/core/EntryLimit.h"

namespace tarnel {
namespace {

TEST(EntryLimit, NumbersClampToTheRangeAndOtherTextsKeepThePosition) {
    const struct {
        const char* text;
        int position;
        int settled;
    } cases[] = {
        {"500", 1000, 500},     {"0", 1000, 0},
        {"30000", 1000, 30000}, {" +42 ", 1000, 42},
        {"30001", 1000, 30000}, {"99999999999999999999999", 1000, 30000},
        {"-1", 1000, 0},        {"-99999999999999999999999", 1000, 0},
        {"", 250, 250},         {"abc", 250, 250},
        {"12abc", 250, 250},    {"1,000", 250, 250},
        {"1.5", 250, 250},      {"-", 250, 250},
        {"--5", 250, 250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settleEntryLimit(c.text, c.position), c.settled) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tarnel
