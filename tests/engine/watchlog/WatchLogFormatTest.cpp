/*
 * Tests `formatLogLine`, `kLogTitleLines` and `logHead`. One record becomes 31 tab-separated cells
 * ending in CRLF, with fixed-point cells rounding exactly as printf and whole-number cells
 * truncating toward zero and saturating. The checks also cover the local date text, the CPU total,
 * output independent of a comma locale, and the tree variant's Processes column. Reference output
 * comes from `snprintf` and from fixed expected text. The fixture sets TZ to a zone nine hours
 * ahead of UTC and puts back any TZ there was before.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "engine/watchlog/WatchLogFormat.h"
#include "tests/support/FilledRecord.h"

namespace tarnel {
namespace {

// `formatLogLine` writes into a buffer of `kLogLineMax` bytes and returns the count written.
std::string lineOf(const SampleRecord& record, std::int32_t row = 1) {
    char text[kLogLineMax];
    return std::string(text, formatLogLine(record, row, text));
}

// The line must end in CRLF, which is cut off before splitting on tabs.
std::vector<std::string> cellsOf(std::string line) {
    EXPECT_TRUE(line.ends_with("\r\n")) << line;
    line.resize(line.size() - 2);
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        cells.push_back(line.substr(start, tab - start));
    }
    cells.push_back(line.substr(start));
    return cells;
}

// The cell of one 1-based column.
std::string cell(const SampleRecord& record, std::size_t column) {
    const auto cells = cellsOf(lineOf(record));
    // Columns are 1-based; one past the cell count gives "<missing>" instead of throwing.
    return column <= cells.size() ? cells[column - 1] : "<missing>";
}

std::string printed(const char* format, double v) {
    char text[512];
    // `snprintf` in the C locale is the reference for each fixed-point cell.
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Local time here is nine hours ahead of UTC, all year.
class WatchLogFormatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            savedTz_ = tz;
        }
        // A POSIX zone with no daylight-saving rule, so the offset is the same on every date
        // tested.
        setenv("TZ", "JST-9", 1);
        tzset();
    }
    void TearDown() override {
        if (savedTz_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", savedTz_.c_str(), 1);
        }
        tzset();
    }

    static constexpr std::int64_t k20260307at090502 = 1772841902;

  private:
    std::string savedTz_;
};

TEST_F(WatchLogFormatTest, WritesTheThirtyOneCellsOfARecordInTheirFormats) {
    const SampleRecord r = test::filledRecord();
    // The row number is the argument 7; CPU total 42 is kernel 12 plus user 30, byte counts are
    // grouped with commas, and disk active has one decimal.
    EXPECT_EQ(lineOf(r, 7),
              "7\t2026/03/07 09:05:02\t42\t12\t30\t4.750\t1.250\t3.500"
              "\t1,234,567\t2,000,000\t-4,096\t0"
              "\t999\t1,000\t-123,456\t12"
              "\t5,000,000,000\t7\t123,456,789\t100\t-1\t1,000,000"
              "\t37\t15\t1.500\t0.500\t103.0\t3071\t11264\t12.500\t0.667\r\n");
}

TEST_F(WatchLogFormatTest, FixedPointCellsRoundAsPrintfDoes) {
    // Signed zero, a subnormal, huge values and infinities must all print as printf prints them.
    std::vector<double> values = {0,
                                  -0.0,
                                  0.0005,
                                  1.0005,
                                  2.5,
                                  -7.25,
                                  0.0625,
                                  0.05,
                                  0.25,
                                  0.35,
                                  0.45,
                                  999.9999,
                                  -1e-9,
                                  5e-324,
                                  1e15,
                                  1e15 - 0.125,
                                  123456.789,
                                  1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // Halves and near-halves at every scale, where rounding goes wrong first.
    std::uint64_t seed = 88172645463325252u;
    // Each round adds values lying exactly on or near a half at the third decimal, negative halves
    // at the first decimal, and k/64 scaled by powers of ten from 1e-7 to 1e7.
    for (int i = 0; i < 3000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const double k = static_cast<double>(seed % 100000000);
        values.push_back(k / 1000 + 0.0005);
        values.push_back((k + 0.5) / 1000);
        values.push_back(-(k + 0.5) / 10);
        values.push_back(k / 64 * std::pow(10.0, static_cast<double>(seed % 15) - 7));
    }
    for (double v : values) {
        SampleRecord r;
        r.cpuKernelSeconds = v;
        r.perfDiskActive = v;
        r.perfPagesIn = v;
        // Disk read is held in bytes per second and written in MB/s, so multiplying by 1048576
        // makes the cell print v.
        r.perfDiskRead = v * 1048576;
        const auto cells = cellsOf(lineOf(r));
        // Cells 6, 24 and 29 use three decimals and cell 26 uses one.
        ASSERT_EQ(cells[6], printed("%0.3f", v)) << v;
        ASSERT_EQ(cells[24], printed("%0.3f", v)) << v;
        ASSERT_EQ(cells[26], printed("%0.1f", v)) << v;
        ASSERT_EQ(cells[29], printed("%0.3f", v)) << v;
    }
}

// -0.5 truncates to "0", not "-0"; 1e12 is clamped to the int32 maximum, and NaN writes 0.
TEST_F(WatchLogFormatTest, WholeNumberCellsTruncateTowardZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {37.9, "37"},        {-2.7, "-2"},
        {-0.5, "0"},         {1e12, "2147483647"},  // saturates rather than overflowing
        {std::nan(""), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SampleRecord r;
        r.perfCpu = c.value;
        r.perfCpuKernel = c.value;
        r.perfPhysMem = c.value;
        r.perfPageFile = c.value;
        // Columns 23, 24, 28 and 29 (1-based) are Perf.CPU, Perf.CPU@Kernel, Perf.Physical Memory
        // and Perf.Page File.
        for (std::size_t column : {23u, 24u, 28u, 29u}) {
            EXPECT_EQ(cell(r, column), c.text) << "column " << column;
        }
    }
}

// Time 0 is 09:00 local time; -1 shows that times before the epoch also work; a time the calendar
// cannot hold writes all zeros.
TEST_F(WatchLogFormatTest, DateIsTheLocalCalendarTime) {
    const struct {
        std::int64_t time;
        const char* text;
    } cases[] = {
        {k20260307at090502, "2026/03/07 09:05:02"},
        {0, "1970/01/01 09:00:00"},
        {-1, "1970/01/01 08:59:59"},
        {std::numeric_limits<std::int64_t>::max(), "0/00/00 00:00:00"},  // beyond the calendar
    };
    for (const auto& c : cases) {
        SampleRecord r;
        r.time = c.time;
        EXPECT_EQ(cell(r, 2), c.text) << c.time;
    }
}

TEST_F(WatchLogFormatTest, ProcessorTotalIsTheSumOfKernelAndUser) {
    SampleRecord r;
    r.cpuKernel = 100;
    r.cpuUser = 100;
    // 100 + 100 gives "200"; the sum is not limited to 100.
    EXPECT_EQ(cell(r, 3), "200");
}

TEST_F(WatchLogFormatTest, DecimalPointStaysAPointUnderACommaLocale) {
    // Tries common locale names until one whose decimal point is a comma is set.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "fr_FR.utf8",
                                "ru_RU.UTF-8", "nl_NL.UTF-8", "de_DE",       "fr_FR"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",") {
            chosen = name;
            break;
        }
    }
    // With no such locale installed, the C locale is put back before skipping.
    if (chosen == nullptr) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    SampleRecord r;
    r.cpuKernelSeconds = 1.25;
    r.perfDiskActive = 99.5;
    r.memUsage = 1234567;
    const auto cells = cellsOf(lineOf(r));
    // The C locale is put back before the expectations, so a failure leaves no comma locale behind
    // for later tests.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(cells[6], "1.250") << chosen;
    EXPECT_EQ(cells[26], "99.5") << chosen;
    // Thousands grouping also stays a comma.
    EXPECT_EQ(cells[8], "1,234,567") << chosen;
}

TEST(WatchLogTitles, AreTheEmptyLineAndTheThirtyOneColumnTitles) {
    const std::vector<std::string> titles = {
        "No.",
        "Date/Time",
        "CPU[%]",
        "CPU@Kernel[%]",
        "CPU@User[%]",
        "CPU[S]",
        "CPU@Kernel[S]",
        "CPU@User[S]",
        "Memory Usage",
        "Memory Peak",
        "Memory Delta Usage",
        "Memory Delta Peak",
        "PageFile Usage",
        "PageFile Peak",
        "PageFile Delta Usage",
        "PageFile Delta Peak",
        "IO Read",
        "IO Write",
        "IO Other",
        "IO Delta Read",
        "IO Delta Write",
        "IO Delta Other",
        "Perf.CPU[%]",
        "Perf.CPU@Kernel[%]",
        "Perf.Disk Read [MB/s]",
        "Perf.Disk Wrire [MB/s]",
        "Perf.Disk Active [%]",
        "Perf.Physical Memory [MB]",
        "Perf.Page File [MB]",
        "Perf.PagesInput",
        "Perf.PagesOutput",
    };
    // The title block starts with the CRLF of the empty second line.
    const std::string lines(kLogTitleLines);
    ASSERT_TRUE(lines.starts_with("\r\n"));
    EXPECT_EQ(cellsOf(lines.substr(2)), titles);
    EXPECT_EQ(cellsOf(lineOf(SampleRecord{})).size(), titles.size());
    // `logHead` is "Process", a tab, the path and CRLF, followed by the title block.
    EXPECT_EQ(logHead("/bin/x"), "Process\t/bin/x\r\n" + lines);

    // A tree's log ends each line with the count of its processes.
    std::vector<std::string> treeTitles = titles;
    treeTitles.emplace_back("Processes");
    const std::string treeHead = logHead("/bin/x", LogColumns::Tree);
    // Searching back from `size - 3` skips the final CRLF and finds the one before the last line,
    // the titles.
    EXPECT_EQ(cellsOf(treeHead.substr(treeHead.rfind("\r\n", treeHead.size() - 3) + 2)),
              treeTitles);
    SampleRecord tree;
    tree.processCount = 204;
    const std::vector<std::string> cells = cellsOf(lineOf(tree));
    // With no columns argument, a record with a nonzero `processCount` still gets a 32nd cell,
    // while a default record gets 31.
    ASSERT_EQ(cells.size(), treeTitles.size());
    EXPECT_EQ(cells.back(), "204");
    // Minus 2 drops the CRLF, so the tree line must begin with the default record's whole line
    // before its extra cell.
    EXPECT_EQ(lineOf(tree).substr(0, lineOf(SampleRecord{}).size() - 2),
              lineOf(SampleRecord{}).substr(0, lineOf(SampleRecord{}).size() - 2));
}

}  // namespace
}  // namespace tarnel
