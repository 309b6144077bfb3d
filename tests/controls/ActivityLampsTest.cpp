/*
 * Table tests for lampColour and activityFlags. Disk lamps show a strong colour only above 1048576
 * bytes a second, a paler one for any smaller positive rate, and grey for zero or less. The page
 * lamps take their one colour for any positive rate. Each flag bit is set exactly when its lamp's
 * rate is positive.
 */
#include <gtest/gtest.h>

#include "controls/ActivityLamps.h"

namespace tarnel {
namespace {

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kOrange{255, 200, 0};
constexpr Rgb kGrey{200, 200, 200};

// The threshold is strict: 1048576 itself gives the paler colour.
TEST(ActivityLamps, ColourByRateAboveOneMegabyteAboveZeroOrIdle) {
    const struct {
        Lamp lamp;
        double rate;
        Rgb colour;
    } cases[] = {
        {Lamp::DiskRead, 1048577, kBlue},    {Lamp::DiskRead, 1048576, kCyan},
        {Lamp::DiskRead, 0.5, kCyan},        {Lamp::DiskRead, 0, kGrey},
        {Lamp::DiskRead, -1, kGrey},         {Lamp::DiskWrite, 5e9, kRed},
        {Lamp::DiskWrite, 1048576, kOrange}, {Lamp::DiskWrite, 1, kOrange},
        {Lamp::DiskWrite, 0, kGrey},         {Lamp::PagesIn, 2e6, kBlue},
        {Lamp::PagesIn, 0.1, kBlue},         {Lamp::PagesIn, 0, kGrey},
        {Lamp::PagesOut, 2e6, kRed},         {Lamp::PagesOut, 3, kRed},
        {Lamp::PagesOut, -3, kGrey},
    };
    for (const auto& c : cases) {
        const Rgb colour = lampColour(c.lamp, c.rate);
        EXPECT_EQ(colour, c.colour)
            << "lamp " << static_cast<int>(c.lamp) << " rate " << c.rate << " gave "
            << int{colour.r} << "," << int{colour.g} << "," << int{colour.b};
    }
}

// DiskWrite 1, DiskRead 2, PagesOut 4, PagesIn 8.
TEST(ActivityLamps, FlagsFollowTheRateEachLampShows) {
    // Builds a snapshot with only the four rates the flags read set.
    const auto snapshot = [](double read, double write, double in, double out) {
        PerfSnapshot s;
        s.diskReadRate = read;
        s.diskWriteRate = write;
        s.pagesInRate = in;
        s.pagesOutRate = out;
        return s;
    };
    const struct {
        PerfSnapshot snapshot;
        ActivityFlags flags;
    } cases[] = {
        {snapshot(0, 0, 0, 0), 0},     {snapshot(0, 512, 0, 0), 1}, {snapshot(2e6, 0, 0, 0), 2},
        {snapshot(0, 0, 0, 0.5), 4},   {snapshot(0, 0, 7, 0), 8},   {snapshot(1, 2e7, 3, 4), 15},
        {snapshot(-1, -1, -1, -1), 0},
    };
    // The last case shows negative rates set no flag.
    for (const auto& c : cases) {
        EXPECT_EQ(activityFlags(c.snapshot), c.flags);
    }
}

}  // namespace
}  // namespace tarnel
