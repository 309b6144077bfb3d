// What a user types into the viewer: the time to go to, and the size of a picture to save.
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

// A date and time as the log writes them ("2026/03/07 09:05:02", seconds optional, "-" between
// the date's parts too), or a time of day alone, taken on onDay. None when the text is neither
// form or names no real date or time of day.
std::optional<CalendarTime> parseTypedTime(std::string_view text, const CalendarTime& onDay);

// The local calendar time of seconds since 1970-01-01 00:00 UTC, and back.
CalendarTime localCalendarTime(double seconds);
double secondsOfLocalTime(const CalendarTime& time);

struct PictureSize {
    int width = 0;
    int height = 0;

    bool operator==(const PictureSize&) const = default;
};

inline constexpr int kPictureSideMin = 16;
inline constexpr int kPictureSideMax = 16384;

// "1600x900", with "X" too and spaces around either number; none for anything else or a side
// outside kPictureSideMin..kPictureSideMax.
std::optional<PictureSize> parsePictureSize(std::string_view text);

}  // namespace tarnel::viewer
