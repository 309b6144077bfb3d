/*
 * Table-driven checks of the viewer's two typed-text parsers: parseTypedTime, read against a fixed
 * day, and parsePictureSize on its own. Each case pairs a text with the optional result expected,
 * where nullopt means the text is refused. A failing case prints its text in quotes, so blanks at
 * either end stay visible.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "viewer/TypedInput.h"

namespace tarnel::viewer {
namespace {

TEST(TypedTime, ReadsTheLogsFormAndATimeOfDayOnTheGivenDay) {
    // The day's clock is 23:59:59 so that a typed time of day visibly replaces it: "14:05" must
    // give 14:05:00 on 2026/03/07, with the seconds at zero.
    const CalendarTime day{2026, 3, 7, 23, 59, 59};
    struct Case {
        std::string text;
        std::optional<CalendarTime> time;
    };
    const Case cases[] = {
        {"2026/03/07 09:05:02", CalendarTime{2026, 3, 7, 9, 5, 2}},
        {"  2024-02-29   14:05 ", CalendarTime{2024, 2, 29, 14, 5, 0}},
        {"14:05", CalendarTime{2026, 3, 7, 14, 5, 0}},
        {"0:00:00", CalendarTime{2026, 3, 7, 0, 0, 0}},
        {"2025/02/29 10:00", std::nullopt},  // no such day
        {"2026/13/01 10:00", std::nullopt},
        {"24:00", std::nullopt},
        {"10:60", std::nullopt},
        {"10:00:60", std::nullopt},
        {"10", std::nullopt},
        {"10:00:", std::nullopt},
        {"2026/03/07", std::nullopt},
        {"2026/03/07 10:00 x", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseTypedTime(c.text, day), c.time) << '"' << c.text << '"';
    }
}

TEST(TypedInput, ReadsAPictureSizeWithinItsLimits) {
    struct Case {
        std::string text;
        std::optional<PictureSize> size;
    };
    // The cases fix the accepted range at 16 to 16384 per side: 15x100 and 100x16385 are refused,
    // while blanks and an upper-case X are allowed.
    const Case cases[] = {
        {"1600x900", PictureSize{1600, 900}},
        {" 640 X 360 ", PictureSize{640, 360}},
        {"16x16384", PictureSize{16, 16384}},
        {"15x100", std::nullopt},
        {"100x16385", std::nullopt},
        {"100x", std::nullopt},
        {"x100", std::nullopt},
        {"100 100", std::nullopt},
        {"1e3x100", std::nullopt},
        {"-100x100", std::nullopt},
        {"large", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePictureSize(c.text), c.size) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tarnel::viewer
