/*
 * Tests the text parsers for Linux machine-wide files: meminfo, the cpu line of stat, diskstats,
 * vmstat, cpuinfo, single-number sysfs files, and the choice of character locale name. Each parser
 * takes a whole file's text and returns an optional, which is empty when a required field is
 * missing or malformed. The cases therefore pair a good text with texts cut short or holding wrong
 * tokens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/linux/MachineText.h"
#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {
namespace {

// A key must match up to its separator: MemTotalX and pswpoutx are skipped, and a prefix such as
// Mem finds nothing. A number too large to hold fails instead of being cut down.
TEST(KeyedNumber, MatchesWholeKeysOnly) {
    const std::string_view text = "MemTotalX: 1\nMemTotal:   24 kB\npswpout 7\npswpoutx 9\n";
    EXPECT_EQ(keyedNumber(text, "MemTotal"), 24U);
    EXPECT_EQ(keyedNumber(text, "pswpout"), 7U);
    EXPECT_FALSE(keyedNumber(text, "Mem"));
    EXPECT_FALSE(keyedNumber("MemTotal: 99999999999999999999999 kB\n", "MemTotal"));
}

// The four fields taken are total, available, swap total and committed. A text lacking MemFree and
// MemAvailable fails even though the other keys are there.
TEST(ParseMeminfo, NeedsTheFourFields) {
    const auto m = parseMeminfo(
        "MemTotal:  1000 kB\nMemFree: 10 kB\nMemAvailable: 600 kB\nSwapTotal: 500 kB\n"
        "Committed_AS: 700 kB\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->total, 1000U);
    EXPECT_EQ(m->available, 600U);
    EXPECT_EQ(m->swapTotal, 500U);
    EXPECT_EQ(m->committed, 700U);
    EXPECT_FALSE(parseMeminfo("MemTotal: 1000 kB\nSwapTotal: 500 kB\nCommitted_AS: 700 kB\n"));
    EXPECT_FALSE(parseMeminfo(""));
}

// Only the aggregate cpu line counts, and a per-CPU cpu0 line is rejected. Four values are the
// minimum, and fields missing from a shorter line read as zero.
TEST(ParseCpuLine, TakesTheFieldsInTheKernelsOrder) {
    // user nice system idle iowait irq softirq steal guest guest_nice
    const auto t = parseCpuLine("cpu  100 10 50 800 20 5 6 7 40 0\ncpu0 1 2 3 4\n");
    ASSERT_TRUE(t);
    const std::uint64_t fields[] = {t->user,   t->nice, t->system,  t->idle,
                                    t->iowait, t->irq,  t->softirq, t->steal};
    const std::uint64_t expected[] = {100, 10, 50, 800, 20, 5, 6, 7};
    EXPECT_TRUE(std::equal(std::begin(fields), std::end(fields), std::begin(expected)));

    const auto old = parseCpuLine("cpu 100 10 50 800\n");  // before iowait existed
    ASSERT_TRUE(old);
    EXPECT_EQ(old->idle, 800U);
    EXPECT_EQ(old->iowait, 0U);

    EXPECT_FALSE(parseCpuLine("cpu 100 10 50\n"));
    EXPECT_FALSE(parseCpuLine("cpu0 100 10 50 800\n"));
    EXPECT_FALSE(parseCpuLine(""));
}

// Fields are counted from the device name. Sectors read is the third after it, sectors written the
// seventh and I/O time the tenth, so a line cut just after sectors written fails.
TEST(ParseDiskstatsLine, TakesSectorsAndBusyTime) {
    const auto d = parseDiskstatsLine(
        " 254       0 vda 27117 6386 2476050 4661 16056 6586 959264 2819 0 5012 8637 5441 4");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "vda");
    EXPECT_EQ(d->sectorsRead, 2476050U);
    EXPECT_EQ(d->sectorsWritten, 959264U);
    EXPECT_EQ(d->ioTicksMs, 5012U);
    EXPECT_FALSE(parseDiskstatsLine(" 254 0 vda 27117 6386 2476050 4661 16056 6586 959264"));
    EXPECT_FALSE(parseDiskstatsLine(""));
}

TEST(ParseVmstat, NeedsMajorFaultsAndSwapOuts) {
    const auto p = parseVmstat("pswpin 3\npswpout 4\npgfault 1000\npgmajfault 17\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->majorFaults, 17U);
    EXPECT_EQ(p->pagesSwappedOut, 4U);
    EXPECT_FALSE(parseVmstat("pgfault 1000\npgmajfault 17\n"));
}

// Only the first processor's block counts, and its 2096.501 rounds to 2097. A figure that is not a
// number fails.
TEST(ParseCpuinfoMhz, TakesTheFirstProcessorsFigure) {
    EXPECT_EQ(parseCpuinfoMhz("processor\t: 0\ncpu MHz\t\t: 2096.501\n\nprocessor\t: 1\n"
                              "cpu MHz\t\t: 800.000\n"),
              2097U);
    EXPECT_FALSE(parseCpuinfoMhz("processor\t: 0\nBogoMIPS\t: 50.00\n"));
    EXPECT_FALSE(parseCpuinfoMhz("cpu MHz\t\t: fast\n"));
}

// The text must be a single number followed by its line end; a word or a second number fails.
TEST(ParseNumberFile, TakesOneNumberAndItsLineEnd) {
    EXPECT_EQ(parseNumberFile("2400000\n"), 2400000U);
    EXPECT_FALSE(parseNumberFile(""));
    EXPECT_FALSE(parseNumberFile("<unknown>\n"));
    EXPECT_FALSE(parseNumberFile("12 34\n"));
}

// An empty variable counts as unset, and when none is set the name falls back to C.
TEST(CharacterLocale, IsTheFirstOfLcAllLcCtypeAndLangThatIsSet) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "C"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},
        {nullptr, "ja_JP.UTF-8", "en_US.ISO-8859-1", "ja_JP.UTF-8"},
        {"POSIX", "ja_JP.UTF-8", "ja_JP.UTF-8", "POSIX"},
        {"", "", "en_GB.UTF-8", "en_GB.UTF-8"},
        {"", "", "", "C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterLocaleName(c.lcAll, c.lcCtype, c.lang), c.name);
    }
}

}  // namespace
}  // namespace tarnel::linux_platform
