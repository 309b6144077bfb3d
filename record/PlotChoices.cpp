/*
 * Fits a plot's choices to a log that has already been read. shownColumns turns the names given
 * into column indexes: for each name it tries the whole title, then the quantity, then a title
 * prefix, ignoring case. When a name fails, it returns a message listing the titles the log has.
 * resolveTime turns a bound into milliseconds on the log's axis, counting from the first or last
 * sample. Calendar and time-of-day bounds use the local time zone through mktime and localtime_r.
 */
#include "record/PlotChoices.h"

#include <algorithm>
#include <ctime>

namespace tarnel::record {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The title must be longer than the name and continue with a space or "[", so the name "CPU"
// matches "CPU[%]" and "CPU time" but not "CPUs".
bool beginsWith(std::string_view title, std::string_view name) {
    return title.size() > name.size() && sameLetters(title.substr(0, name.size()), name) &&
           (title[name.size()] == ' ' || title[name.size()] == '[');
}

constexpr std::size_t kFirstQuantity = 2;  // after "No." and "Date/Time"

// mktime normalizes fields out of range, so a day past the month's end rolls into the next month.
// A tm_isdst of -1 lets the library decide daylight saving time.
std::int64_t localMs(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

}  // namespace

std::variant<std::vector<std::size_t>, std::string> shownColumns(
    const std::vector<LogColumn>& columns, const std::vector<std::string>& names) {
    std::vector<std::size_t> shown;
    // The scan starts at kFirstQuantity, so the row number and date columns can never be chosen;
    // the first column that matches wins.
    auto find = [&](auto matches) -> std::optional<std::size_t> {
        for (std::size_t c = kFirstQuantity; c < columns.size(); ++c) {
            if (matches(columns[c])) {
                return c;
            }
        }
        return std::nullopt;
    };
    if (names.empty()) {
        for (std::string_view title : {"CPU[%]", "Memory Usage"}) {
            if (auto c = find([&](const LogColumn& col) { return col.title == title; })) {
                shown.push_back(*c);
            }
        }
        // When the log has neither default column, the first quantity column is shown alone.
        if (shown.empty() && columns.size() > kFirstQuantity) {
            shown.push_back(kFirstQuantity);
        }
        return shown;
    }
    for (const std::string& name : names) {
        auto c = find([&](const LogColumn& col) { return sameLetters(col.title, name); });
        if (!c) {
            c = find([&](const LogColumn& col) { return sameLetters(col.quantity, name); });
        }
        if (!c) {
            c = find([&](const LogColumn& col) { return beginsWith(col.title, name); });
        }
        if (!c) {
            std::string known;
            for (std::size_t k = kFirstQuantity; k < columns.size(); ++k) {
                known += (known.empty() ? "" : ", ") + columns[k].title;
            }
            return "the log has no quantity \"" + name + "\"; it has " + known;
        }
        // A name repeated, or two names matching one column, shows that column once, in the order
        // it was first named.
        if (std::find(shown.begin(), shown.end(), *c) == shown.end()) {
            shown.push_back(*c);
        }
    }
    return shown;
}

std::int64_t resolveTime(const PlotTime& bound, std::int64_t firstMs, std::int64_t lastMs) {
    switch (bound.kind) {
        case PlotTime::Kind::FromStart:
            return firstMs + bound.offsetMs;
        case PlotTime::Kind::BeforeEnd:
            return lastMs - bound.offsetMs;
        case PlotTime::Kind::Calendar:
            return localMs(bound.year, bound.month, bound.day, bound.hour, bound.minute,
                           bound.second);
        case PlotTime::Kind::TimeOfDay:
            break;
    }
    // A time of day falls on the local day of the first sample, or the next day when it comes
    // earlier. First sample 14:30:00.500 and bound 09:00 gives 09:00 the next day; a bound of
    // 14:30:00 equals the truncated 14:30:00.000 and stays on that day.
    const auto first = static_cast<std::time_t>(firstMs / 1000);
    std::tm day{};
    localtime_r(&first, &day);
    std::int64_t t = localMs(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, bound.hour,
                             bound.minute, bound.second);
    if (t < firstMs - firstMs % 1000) {
        t = localMs(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday + 1, bound.hour, bound.minute,
                    bound.second);
    }
    return t;
}

}  // namespace tarnel::record
