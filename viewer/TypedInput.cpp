/*
 * Parses typed times and picture sizes by consuming a string_view from the front. number and
 * separator each strip what they read and fail on bad input, and a form counts only when no text
 * is left over. Calendar times convert to and from seconds through the C library's local-time
 * functions.
 */
#include "viewer/TypedInput.h"

#include <charconv>
#include <ctime>

namespace tarnel::viewer {

namespace {

// Reads digits up to the next separator; false when there are none or after the text ends.
bool number(std::string_view& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Text with no digits at the front fails, and so does a value too large for int. Leading
    // spaces are not skipped, which is why callers trim first.
    if (error != std::errc() || stop == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return true;
}

bool separator(std::string_view& text, std::string_view allowed) {
    if (text.empty() || allowed.find(text.front()) == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool leapYear(int year) {
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already be 1..12, since it indexes kDays; parseTypedTime checks the range before
    // calling.
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// "HH:MM" or "HH:MM:SS", the whole rest of the text.
bool timeOfDay(std::string_view text, CalendarTime& t) {
    if (!number(text, t.hour) || !separator(text, ":") || !number(text, t.minute)) {
        return false;
    }
    // Seconds become 0 when only "HH:MM" is given.
    t.second = 0;
    if (!text.empty() && (!separator(text, ":") || !number(text, t.second))) {
        return false;
    }
    // Text left after the seconds fails, and so does an hour of 24 or a minute or second of 60.
    return text.empty() && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
           t.second >= 0 && t.second < 60;
}

}  // namespace

std::optional<CalendarTime> parseTypedTime(std::string_view text, const CalendarTime& onDay) {
    text = trimmed(text);
    CalendarTime t = onDay;
    const auto space = text.find_first_of(" \t");
    // With no blank the text is a time of day alone, placed on onDay's date.
    if (space == std::string_view::npos) {
        return timeOfDay(text, t) ? std::optional(t) : std::nullopt;
    }
    std::string_view date = text.substr(0, space);
    // The two separators may differ, so "2026/03-07" is accepted. The date must end exactly at the
    // blank.
    if (!number(date, t.year) || !separator(date, "/-") || !number(date, t.month) ||
        !separator(date, "/-") || !number(date, t.day) || !date.empty()) {
        return std::nullopt;
    }
    // The day is checked against its own month: 2025/02/29 is refused, while 2024/02/29 passes.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month)) {
        return std::nullopt;
    }
    // The rest is trimmed, so several blanks between the date and the time are allowed.
    return timeOfDay(trimmed(text.substr(space)), t) ? std::optional(t) : std::nullopt;
}

CalendarTime localCalendarTime(double seconds) {
    // The cast drops any fraction of a second.
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

double secondsOfLocalTime(const CalendarTime& time) {
    std::tm local{};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;  // the zone's own rule for that day
    return static_cast<double>(std::mktime(&local));
}

std::optional<PictureSize> parsePictureSize(std::string_view text) {
    // The first 'x' or 'X' splits the text, and each side is trimmed. So "1600 x 900" reads as
    // 1600 by 900. "1600x900x2" fails, because the height side still has text after 900.
    const auto cross = text.find_first_of("xX");
    if (cross == std::string_view::npos) {
        return std::nullopt;
    }
    const auto side = [](std::string_view part) -> std::optional<int> {
        part = trimmed(part);
        int value = 0;
        if (part.empty() || !number(part, value) || !part.empty() || value < kPictureSideMin ||
            value > kPictureSideMax) {
            return std::nullopt;
        }
        return value;
    };
    const auto width = side(text.substr(0, cross));
    const auto height = side(text.substr(cross + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return PictureSize{*width, *height};
}

}  // namespace tarnel::viewer
