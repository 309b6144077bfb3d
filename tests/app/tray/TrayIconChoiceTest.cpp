/*
 * Checks how the tray picks icon numbers and tooltip text. level buckets a percentage into 0 to 4
 * lit cells, and the icon numbers build on it or on the disk activity flags. The tips are
 * formatted with one decimal and cut to kMaxTipLength.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/tray/TrayLook.h"

namespace tarnel {
namespace {

// The bounds are 5, 30, 55 and 80, each belonging to the higher level. Negatives give 0, while NaN
// and infinity give the full 4.
TEST(TrayLevel, CountsLitCellsAtEachBound) {
    const struct {
        double percent;
        int level;
    } cases[] = {
        {-1, 0},           {0, 0},
        {4.99, 0},         {5, 1},
        {29.9, 1},         {30, 2},
        {54.9, 2},         {55, 3},
        {79.9, 3},         {80, 4},
        {100, 4},          {1e9, 4},
        {std::nan(""), 4}, {std::numeric_limits<double>::infinity(), 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(level(c.percent), c.level) << c.percent;
    }
}

// The rows fit 250 plus 5 times the load level plus the disk level, e.g. 29.9 and 80 give levels 1
// and 4, so 250+5+4=259.
TEST(TrayIconNumber, ProcessorIconFromLoadAndDiskActivity) {
    const struct {
        double cpu;
        double disk;
        int icon;
    } cases[] = {
        {4.9, 0, 250}, {5, 5, 256}, {29.9, 80, 259}, {80, 79.9, 273}, {100, 100, 274},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processorIconNumber(c.cpu, c.disk), c.icon) << c.cpu << " " << c.disk;
    }
}

TEST(TrayIconNumber, DiskIconShowsTheActivityFlags) {
    EXPECT_EQ(diskIconNumber(0), 275);
    EXPECT_EQ(diskIconNumber(DiskWrite | PagesIn), 284);
    EXPECT_EQ(diskIconNumber(DiskWrite | DiskRead | PagesOut | PagesIn), 290);
}

// Values are rounded to one decimal, e.g. 0.05 shows 0.1 and 99.96 shows 100.0. Byte rates are
// divided by 1048576, so 1572864 shows as 1.5 MB.
TEST(TrayTip, FormatsLikeTheCFormatWithAPoint) {
    EXPECT_EQ(processorTip(12.34, 3), "CPU=12.3%, Disk=3.0%");
    EXPECT_EQ(processorTip(0.05, 99.96), "CPU=0.1%, Disk=100.0%");
    EXPECT_EQ(diskTip(2 * 1048576.0, 1572864, 0, 3),
              "Disk W=2.0[MB], R=1.5[MB]\nPage Out=0.0, Page In=3.0");
}

// An overlong tip is cut to exactly kMaxTipLength characters and keeps its leading text.
TEST(TrayTip, CutsToTheNotificationAreasLimit) {
    const std::string tip = diskTip(1e300, 1e300, 0, 0);
    EXPECT_EQ(tip.size(), kMaxTipLength);
    EXPECT_EQ(tip.substr(0, 8), "Disk W=9");
    EXPECT_EQ(processorTip(1e200, 0).size(), kMaxTipLength);
}

}  // namespace
}  // namespace tarnel
