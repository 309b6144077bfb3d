/*
 * Checks two parts of the plot: which columns of the log are drawn, and how plot times become
 * instants, using the columns this program's own log format declares. logColumns cuts
 * kLogTitleLines into tab-separated titles and describes each one. shownColumns maps the given
 * names to column indices, or returns an error text that quotes the name it could not match.
 * resolveTime turns a PlotTime into milliseconds, measured against the first and last sample times
 * of the log, in the local time zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/watchlog/WatchLogFormat.h"
#include "record/PlotChoices.h"

namespace tarnel::record {
namespace {

// The columns of the log as this program writes it.
std::vector<LogColumn> logColumns() {
    std::vector<LogColumn> columns;
    // Drops the first two and the last two characters before splitting on tabs.
    std::string_view titles = kLogTitleLines.substr(2, kLogTitleLines.size() - 4);
    while (true) {
        const std::size_t tab = titles.find('\t');
        columns.push_back(describeLogColumn(titles.substr(0, tab)));
        // The last title has no tab after it, so the substr above took the rest of the text.
        if (tab == std::string_view::npos) {
            return columns;
        }
        titles.remove_prefix(tab + 1);
    }
}

TEST(PlotChoices, NamesPickTheFirstColumnByTitleQuantityOrLeadingWords) {
    const auto columns = logColumns();
    ASSERT_EQ(columns.size(), 31u);
    const struct {
        std::vector<std::string> names;
        std::vector<std::size_t> shown;
    } cases[] = {
        {{}, {2, 8}},
        {{"CPU"}, {2}},
        {{"cpu[s]"}, {5}},
        {{"Memory"}, {8}},
        {{"Memory Peak", "IO"}, {9, 16}},
        {{"Perf.Disk Read"}, {24}},
        {{"Perf.Disk Active [%]", "Perf.CPU", "perf.cpu[%]"}, {26, 22}},
        {{"CPU@Kernel"}, {3}},
    };
    for (const auto& c : cases) {
        const auto shown = shownColumns(columns, c.names);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::size_t>>(shown))
            << std::get<std::string>(shown);
        EXPECT_EQ(std::get<std::vector<std::size_t>>(shown), c.shown);
    }
    // A partial word ("Mem"), a title that names no quantity ("Date/Time", "No.") or a name that
    // matches no title's leading words ("Disk") is refused, and the message quotes the name.
    for (std::string bad : {"Mem", "Date/Time", "No.", "Disk"}) {
        const auto shown = shownColumns(columns, {bad});
        ASSERT_TRUE(std::holds_alternative<std::string>(shown)) << bad;
        EXPECT_NE(std::get<std::string>(shown).find("\"" + bad + "\""), std::string::npos);
    }
}

TEST(PlotChoices, TimesResolveAgainstTheLogsEndsInLocalTime) {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // The log runs from 2026/03/07 23:58:20 to 2026/03/08 01:00:00 local time.
    const std::int64_t first = 1772924300000;
    const std::int64_t last = 1772928000000;
    // The date fields are always the log's last day, and kind decides which fields resolveTime
    // uses.
    auto bound = [](PlotTime::Kind kind, int h, int m, int s, std::int64_t offset = 0) {
        PlotTime t;
        t.kind = kind;
        t.year = 2026;
        t.month = 3;
        t.day = 8;
        t.hour = h;
        t.minute = m;
        t.second = s;
        t.offsetMs = offset;
        return t;
    };
    using K = PlotTime::Kind;
    EXPECT_EQ(resolveTime(bound(K::Calendar, 0, 30, 0), first, last), 1772926200000);
    EXPECT_EQ(resolveTime(bound(K::TimeOfDay, 23, 59, 0), first, last), 1772924340000);
    // Earlier than the first sample's time of day: the next day.
    EXPECT_EQ(resolveTime(bound(K::TimeOfDay, 0, 30, 0), first, last), 1772926200000);
    EXPECT_EQ(resolveTime(bound(K::FromStart, 0, 0, 0, 60000), first, last), first + 60000);
    EXPECT_EQ(resolveTime(bound(K::BeforeEnd, 0, 0, 0, 60000), first, last), last - 60000);
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace tarnel::record
