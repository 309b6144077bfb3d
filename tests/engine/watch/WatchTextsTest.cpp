/*
 * Checks the text helpers of a watch. formatThousands groups digits with commas across the whole
 * int64 range, and elapsedText writes h:mm:ss with hours that keep growing. elapsedSeconds turns
 * two 32-bit millisecond tick counts into seconds through a signed difference. processValueTexts
 * lists a record's process figures in field order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/watch/WatchTexts.h"
#include "tests/support/FilledRecord.h"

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
    // The int64 minimum has no positive counterpart, so it tests the sign on the one value that
    // cannot be negated.
    for (const auto& c : cases) {
        EXPECT_EQ(formatThousands(c.value), c.text) << c.value;
    }
}

TEST(WatchTexts, ElapsedTimeHasUnlimitedHours) {
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},    {59, "0:00:59"},       {60, "0:01:00"},
        {3725, "1:02:05"}, {360000, "100:00:00"}, {2147483, "596:31:23"},
    };
    // 2,147,483 s is 596 h with 1883 s left, which is 31 min 23 s.
    for (const auto& c : cases) {
        EXPECT_EQ(elapsedText(c.seconds).view(), c.text) << c.seconds;
    }
}

TEST(WatchTexts, ElapsedSecondsTruncateASigned32BitTickDifference) {
    const struct {
        std::uint32_t start, now;
        std::int32_t seconds;
    } cases[] = {
        {100000, 100999, 0},      {100000, 101000, 1},       {100000, 100000 + 3725999, 3725},
        {0xFFFFFC18, 1000, 2},  // the tick count wrapped between them
        {0, 0x7FFFFFFF, 2147483}, {0, 0x80000000, -2147483},
    };
    // elapsedSeconds takes the later count first. 0xFFFFFC18 is 1000 ms before the count wraps, so
    // reaching 1000 takes 2000 ms, or 2 s. 0x80000000 read as signed is -2,147,483,648 ms,
    // truncated toward zero to -2,147,483 s.
    for (const auto& c : cases) {
        EXPECT_EQ(elapsedSeconds(c.now, c.start), c.seconds) << c.start << " to " << c.now;
    }
}

TEST(WatchTexts, ProcessValuesInFieldOrderAndFormat) {
    const SampleRecord r = test::filledRecord();
    const std::pair<WatchField, const char*> expected[] = {
        {WatchField::CpuTotal, "42"},
        {WatchField::CpuKernel, "12"},
        {WatchField::CpuUser, "30"},
        {WatchField::CpuTotalSeconds, "4.750"},
        {WatchField::CpuKernelSeconds, "1.250"},
        {WatchField::CpuUserSeconds, "3.500"},
        {WatchField::MemUsage, "1,234,567"},
        {WatchField::MemPeak, "2,000,000"},
        {WatchField::MemDeltaUsage, "-4,096"},
        {WatchField::MemDeltaPeak, "0"},
        {WatchField::PageFileUsage, "999"},
        {WatchField::PageFilePeak, "1,000"},
        {WatchField::PageFileDeltaUsage, "-123,456"},
        {WatchField::PageFileDeltaPeak, "12"},
        {WatchField::IoRead, "5,000,000,000"},
        {WatchField::IoWrite, "7"},
        {WatchField::IoOther, "123,456,789"},
        {WatchField::IoDeltaRead, "100"},
        {WatchField::IoDeltaWrite, "-1"},
        {WatchField::IoDeltaOther, "1,000,000"},
    };
    // Seconds show three decimals, and byte counts and deltas are grouped by thousands, keeping
    // any minus sign.
    const auto texts = processValueTexts(r);
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].field, expected[i].first) << i;
        EXPECT_EQ(texts[i].text.view(), expected[i].second) << i;
    }
    // A pid is printed plainly, without grouping, and -1 as it stands.
    EXPECT_EQ(pidText(-1).view(), "-1");
    EXPECT_EQ(pidText(4194304).view(), "4194304");
}

}  // namespace
}  // namespace tarnel
