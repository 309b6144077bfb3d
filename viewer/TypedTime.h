// The time a user types to go to: a date and time as the log writes them ("2026/03/07 09:05:02",
// seconds optional, "-" between the date's parts too), or a time of day alone, taken on the day
// of a given moment.
#pragma once

#include <optional>
#include <string_view>

namespace tarnel::viewer {

struct CalendarTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarTime&) const = default;
};

// None when the text is neither form or names no real date or time of day.
std::optional<CalendarTime> parseTypedTime(std::string_view text, const CalendarTime& onDay);

}  // namespace tarnel::viewer
