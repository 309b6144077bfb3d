/*
 * Tests chart rendering and the scale helpers. Generated sample records are saved to a log in a
 * temporary tree and read back into a LogTable, writeChartImage renders them to PNG or SVG, and
 * the pixels or text of the output are checked. To know where things should be, the same chart is
 * drawn again on a scratch cairo surface with drawChart, and the ChartLayout it returns maps
 * record times to x and gives the plot's top and height. The fixture pins TZ to UTC for each test,
 * and the ChartScalesTest cases call valueRange, divisionText, valueLabel and timeTicks directly.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/ChartScales.h"
#include "engine/watchlog/LogReader.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/SavedLog.h"

namespace tarnel::chart {
namespace {

// Series numbers passed to both wholeLogView and seriesColour, so the colour looked for is the one
// the shown line is drawn in.
constexpr std::size_t kCpu = 2;
constexpr std::size_t kMemory = 8;

// The pixels of a PNG that carry a colour, by their rows.
struct Picture {
    // The surface is owned by the Picture and destroyed with it.
    explicit Picture(const std::string& path)
        : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface); }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // In cairo's native-endian 32-bit pixels, byte 0 is blue and byte 2 red on little-endian
    // hosts. The row offset uses the stride because rows may be padded. Rgb channels are 0..1, and
    // each must be within 24 of 255 times its value to absorb antialiasing: for r = 0.5 the red
    // byte must lie in 104..151.
    bool is(int x, int y, const Rgb& c) const {
        const unsigned char* p = cairo_image_surface_get_data(surface) +
                                 y * cairo_image_surface_get_stride(surface) + x * 4;
        auto near = [](unsigned char v, double want) { return std::abs(v - want * 255) < 24; };
        return near(p[2], c.r) && near(p[1], c.g) && near(p[0], c.b);
    }
    // The topmost row in columns x0..x1 of colour c; -1 when none.
    int topmost(int x0, int x1, const Rgb& c) const {
        // Scans rows top-down over the inclusive column range and returns the first row that holds
        // the colour.
        for (int y = 0; y < height(); ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (is(x, y, c)) {
                    return y;
                }
            }
        }
        return -1;
    }
    cairo_surface_t* surface;
};

class ChartTest : public ::testing::Test {
  protected:
    // A fixed zone keeps time-axis placement and labels the same on every machine.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
    // EXPECT rather than ASSERT is used because gtest's ASSERT macros can only be used in
    // functions that return void.
    LogTable opened(const std::vector<SampleRecord>& records) {
        const std::string path = tree.path("watch.log");
        EXPECT_TRUE(test::saveLog(path, records));
        LogReadResult read = readLogFile(path);
        EXPECT_TRUE(read.table);
        return std::move(*read.table);
    }
    test::TempTree tree;
};

TEST_F(ChartTest, ASingleSamplePeakAmongAHundredThousandReachesTheTopOfTheScale) {
    auto records = test::steadyRecords(100000);
    records[61234].cpuUser = 96;  // 100 % for one second
    const LogTable table = opened(records);
    const std::string png = tree.path("graph.png");
    const ChartLook look = lightLook();
    const ChartView view = wholeLogView(table, {kCpu});
    // writeChartImage returns nullopt on success, so any error text makes this fail.
    ASSERT_EQ(writeChartImage(png, ImageFormat::Png, 800, 300, table, view, look), std::nullopt);

    Picture picture(png);
    ASSERT_EQ(picture.width(), 800);
    ASSERT_EQ(picture.height(), 300);
    // Drawing with the same size, table, view and look yields the same layout as the PNG, used
    // only for its geometry.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 300);
    cairo_t* cr = cairo_create(scratch);
    const ChartLayout layout = drawChart(cr, 800, 300, table, view, look);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Five divisions of 20% mean the scale's top is 100% even though every other sample is low.
    EXPECT_EQ(layout.scaleText, "20% / div");

    const Rgb cpu = seriesColour(look, kCpu);
    const int peakX = static_cast<int>(layout.xOfTime(table.axisMs(61234)));
    const int top = static_cast<int>(layout.plotY);
    // The peak's column reaches the top line; elsewhere the line stays at a tenth.
    EXPECT_LE(picture.topmost(peakX - 1, peakX + 1, cpu), top + 2);
    const int tenth = static_cast<int>(layout.plotY + layout.plotHeight * 0.9);
    EXPECT_GE(picture.topmost(peakX + 20, peakX + 60, cpu), tenth - 2);
}

TEST_F(ChartTest, NoLineCrossesAGapInTime) {
    auto records = test::steadyRecords(2000);
    for (std::size_t i = 1000; i < records.size(); ++i) {
        records[i].time += 3600;  // an hour without samples
        records[i].cpuUser = 86;
    }
    const LogTable table = opened(records);
    // breaks() reports the index of the first record after the hour's jump.
    ASSERT_EQ(table.breaks(), std::vector<std::int64_t>{1000});
    const std::string png = tree.path("gap.png");
    const ChartLook look = lightLook();
    const ChartView view = wholeLogView(table, {kCpu});
    ASSERT_EQ(writeChartImage(png, ImageFormat::Png, 600, 240, table, view, look), std::nullopt);

    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 240);
    cairo_t* cr = cairo_create(scratch);
    const ChartLayout layout = drawChart(cr, 600, 240, table, view, look);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    Picture picture(png);
    const Rgb cpu = seriesColour(look, kCpu);
    // The range is inset 3 pixels from the samples on each side of the gap so line ends are not
    // counted, and it must be over 100 pixels wide for the check to mean anything.
    const int from = static_cast<int>(layout.xOfTime(table.axisMs(999))) + 3;
    const int to = static_cast<int>(layout.xOfTime(table.axisMs(1000))) - 3;
    ASSERT_GT(to - from, 100);
    EXPECT_EQ(picture.topmost(from, to, cpu), -1);
    // The gap's span is filled with look.gap, tested 5 pixels below the plot's top.
    EXPECT_TRUE(picture.is((from + to) / 2, static_cast<int>(layout.plotY) + 5, look.gap));
}

TEST_F(ChartTest, AnSvgHoldsALineInEachShownQuantitysColour) {
    const LogTable table = opened(test::steadyRecords(500));
    const std::string svg = tree.path("graph.svg");
    const ChartLook look = lightLook();
    ASSERT_EQ(writeChartImage(svg, ImageFormat::Svg, 640, 320, table,
                              wholeLogView(table, {kCpu, kMemory}), look),
              std::nullopt);
    const std::string text = test::fileText(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"640pt\""), std::string::npos);
    for (std::size_t c : {kCpu, kMemory}) {
        const Rgb colour = seriesColour(look, c);
        // The stroke text turns each 0..1 channel into a percentage with %g, so a channel of 1
        // reads as 100%.
        char stroke[96];
        std::snprintf(stroke, sizeof stroke, "stroke:rgb(%g%%,%g%%,%g%%)", colour.r * 100,
                      colour.g * 100, colour.b * 100);
        EXPECT_NE(text.find(stroke), std::string::npos) << stroke;
    }
}

TEST(ChartScalesTest, ScalesAndDivisionTextsFollowTheMainGraph) {
    struct Case {
        const char* title;
        double min, max;
        double bottom, top;
        const char* text;
    };
    const Case cases[] = {
        {"CPU[%]", 0, 37, 0, 100, "20% / div"},
        {"CPU[%]", 0, 150, 0, 250, "50% / div"},
        {"Memory Usage", 0, 3000000, 0, 5000000, "1,000,000 / div"},
        {"Memory Usage", 0, 0, 0, 1000, "200 / div"},
        {"Memory Usage", 0, 100000001, 0, 250000000, "50,000,000 / div"},
        {"Memory Delta Usage", -4096, 1000, -5000, 7500, "2,500 / div"},
        {"Perf.Physical Memory [MB]", 0, 3071, 0, 5000, "1000MB / div"},
        {"Perf.PagesInput", 0, 24000, 0, 25000, "5,000 / div"},
        {"Perf.Disk Read [MB/s]", 0, 1.5, 0, 2.5, "0.5MB/s / div"},
        {"CPU[S]", 0, 12.5, 0, 25, "5 s / div"},
    };
    for (const Case& c : cases) {
        // The title alone gives the column's unit and, when it has one, its graph quantity, whose
        // ceiling group then shapes the range; for CPU[%] from 0 to 37 the range becomes 0..100 at
        // 20% per division. An all-zero column still gets a non-empty range of 0..1000.
        const LogColumn column = describeLogColumn(c.title);
        const auto group =
            column.graphQuantity ? ceilingGroupOf(*column.graphQuantity) : std::nullopt;
        const ValueRange range = valueRange(column.unit, group, c.min, c.max);
        EXPECT_EQ(range.bottom, c.bottom) << c.title;
        EXPECT_EQ(range.top, c.top) << c.title;
        EXPECT_EQ(divisionText(column, range), c.text) << c.title;
    }
}

// Every label of an axis reads in the one prefix its largest value takes.
TEST(ChartScalesTest, AnAxisLabelsEveryTickInOnePrefix) {
    const struct {
        double bottom, top;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 2500000, {"0", "0.5M", "1M", "1.5M", "2M", "2.5M"}},
        {0, 500000, {"0", "100,000", "200,000", "300,000", "400,000", "500,000"}},
        {-5000, 7500, {"-5,000", "-2,500", "0", "2,500", "5,000", "7,500"}},
        {0, 2.5, {"0", "0.5", "1", "1.5", "2", "2.5"}},
        {0, 5e9, {"0", "1G", "2G", "3G", "4G", "5G"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        // Six labels at five equal steps; the second argument is the largest magnitude on the
        // axis, which picks the one prefix, so 0..2,500,000 reads 0.5M at the first step.
        for (int k = 0; k <= 5; ++k) {
            labels.push_back(valueLabel(c.bottom + (c.top - c.bottom) * k / 5,
                                        std::max(std::fabs(c.bottom), std::fabs(c.top))));
        }
        EXPECT_EQ(labels, c.labels) << c.top;
    }
}

// TZ is restored before any assertion, so a failing ASSERT cannot leave the zone set for later
// tests. The date appears on the first tick and where the day changes, and is empty on the others.
TEST(ChartScalesTest, TimeTicksFallOnRoundLocalTimesWithTheDateWhereItChanges) {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // 2026/03/07 23:58:20 local to 00:03:00 the next day, ticks a minute apart.
    const std::int64_t from = (1772924300LL) * 1000;
    const auto ticks = timeTicks(from, from + 280000, 50000);
    ::unsetenv("TZ");
    ::tzset();
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].time, "23:59");
    EXPECT_EQ(ticks[0].date, "2026/03/07");
    EXPECT_EQ(ticks[1].time, "00:00");
    EXPECT_EQ(ticks[1].date, "2026/03/08");
    EXPECT_EQ(ticks[2].time, "00:01");
    EXPECT_EQ(ticks[2].date, "");
}

}  // namespace
}  // namespace tarnel::chart
