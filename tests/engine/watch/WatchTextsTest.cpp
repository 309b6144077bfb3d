#include <gtest/gtest.h>

#include <string>

#include "engine/watch/WatchTexts.h"

namespace tarnel {
namespace {

TEST(WatchTexts, ElapsedTimeHasUnlimitedHours) {
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},    {59, "0:00:59"},       {60, "0:01:00"},
        {3725, "1:02:05"}, {360000, "100:00:00"}, {2147483, "596:31:23"},
    };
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
    for (const auto& c : cases) {
        EXPECT_EQ(elapsedSeconds(c.now, c.start), c.seconds) << c.start << " to " << c.now;
    }
}

TEST(WatchTexts, ProcessValuesInFieldOrderAndFormat) {
    SampleRecord r;
    r.cpuKernel = 62;
    r.cpuUser = 7;
    r.cpuKernelSeconds = 2.5;
    r.cpuUserSeconds = 0.1234;
    r.memUsage = 1234567;
    r.memPeak = 2000000;
    r.memDeltaUsage = -4096;
    r.memDeltaPeak = 0;
    r.pageFileUsage = 999;
    r.pageFilePeak = 1000;
    r.pageFileDeltaUsage = -1000;
    r.pageFileDeltaPeak = 12;
    r.ioRead = 1;
    r.ioWrite = 22;
    r.ioOther = 333;
    r.ioDeltaRead = 4444;
    r.ioDeltaWrite = 55555;
    r.ioDeltaOther = -666666;
    const std::pair<WatchField, const char*> expected[] = {
        {WatchField::CpuTotal, "69"},
        {WatchField::CpuKernel, "62"},
        {WatchField::CpuUser, "7"},
        {WatchField::CpuTotalSeconds, "2.623"},
        {WatchField::CpuKernelSeconds, "2.500"},
        {WatchField::CpuUserSeconds, "0.123"},
        {WatchField::MemUsage, "1,234,567"},
        {WatchField::MemPeak, "2,000,000"},
        {WatchField::MemDeltaUsage, "-4,096"},
        {WatchField::MemDeltaPeak, "0"},
        {WatchField::PageFileUsage, "999"},
        {WatchField::PageFilePeak, "1,000"},
        {WatchField::PageFileDeltaUsage, "-1,000"},
        {WatchField::PageFileDeltaPeak, "12"},
        {WatchField::IoRead, "1"},
        {WatchField::IoWrite, "22"},
        {WatchField::IoOther, "333"},
        {WatchField::IoDeltaRead, "4,444"},
        {WatchField::IoDeltaWrite, "55,555"},
        {WatchField::IoDeltaOther, "-666,666"},
    };
    const auto texts = processValueTexts(r);
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].field, expected[i].first) << i;
        EXPECT_EQ(texts[i].text.view(), expected[i].second) << i;
    }
    EXPECT_EQ(pidText(-1).view(), "-1");
    EXPECT_EQ(pidText(4194304).view(), "4194304");
}

}  // namespace
}  // namespace tarnel
