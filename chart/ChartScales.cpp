/*
 * Computes the numbers and texts the chart shows: value axis ranges, value and per-division
 * labels, and time ticks with local-time labels. valueRange picks a top from a fixed 100 for
 * percentages, a shared group ceiling or a rounded-up maximum, then widens downward in round
 * divisions when values go below zero. valueLabel and divisionText format numbers, switching to
 * metric prefixes from a million. timeTicks picks a step from a fixed ladder and aligns ticks to
 * local time.
 */
#include "chart/ChartScales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/watch/GraphScale.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel::chart {

namespace {

// A maximum of zero or less gives a zero top, which the final check in valueRange lifts to bottom
// + 1.
double ceilingOf(double max) {
    return max > 0 ? niceCeiling(max) : 0;
}

std::string trimmedNumber(double v, int significant) {
    char text[64];
    // %.*g writes that many significant digits and drops trailing zeros.
    std::snprintf(text, sizeof text, "%.*g", significant, v);
    return text;
}

std::tm localCalendar(std::int64_t ms) {
    // floor keeps negative times in the right second: -500 ms becomes -1 s, not 0.
    const auto t = static_cast<std::time_t>(std::floor(static_cast<double>(ms) / 1000));
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

ValueRange valueRange(LogUnit unit, std::optional<CeilingGroup> group, double min, double max) {
    ValueRange range;
    // Percentages that stay at or below 100 always get a 0 to 100 axis.
    if (unit == LogUnit::Percent && max <= 100) {
        range.top = 100;
    } else if (group) {
        ScaleCeilings ceilings;
        ceilings.raise(*group, ceilingOf(max));
        range.top = ceilings[*group];
    } else {
        range.top = ceilingOf(max);
    }
    if (min < 0) {
        // Below zero the divisions stay round and zero stays on a grid line.
        double division = niceCeiling((std::max(range.top, 0.0) - min) / 5);
        while (true) {
            // If division is 10 and min is -25, bottom becomes -30; the loop keeps that only if
            // five divisions from there reach max, else retries with niceCeiling of a slightly
            // larger division.
            range.bottom = -std::ceil(-min / division) * division;
            if (range.bottom + 5 * division >= max) {
                break;
            }
            division = niceCeiling(division * 1.001);
        }
        // Exactly five divisions then span the axis, and zero sits a whole number of divisions
        // above bottom, on a grid line.
        range.top = range.bottom + 5 * division;
    }
    if (!(range.top > range.bottom)) {
        range.top = range.bottom + 1;
    }
    return range;
}

std::string valueLabel(double v, double axisMagnitude) {
    const double magnitude = std::fabs(axisMagnitude);
    if (v == 0) {
        return "0";
    }
    // Below a million, whole values are written in full through formatThousands.
    if (magnitude < 1e6 && v == std::floor(v)) {
        return formatThousands(static_cast<std::int64_t>(v));
    }
    constexpr std::array<std::pair<double, const char*>, 4> kPrefixes = {
        {{1e15, "P"}, {1e12, "T"}, {1e9, "G"}, {1e6, "M"}}};
    // The prefix follows the axis magnitude rather than v, so every label on one axis shares it;
    // on an axis reaching 2.5e9, 5e8 shows as 0.5G.
    for (const auto& [size, prefix] : kPrefixes) {
        if (magnitude >= size) {
            return trimmedNumber(v / size, 3) + prefix;
        }
    }
    return trimmedNumber(v, 3);
}

std::string divisionText(const LogColumn& column, const ValueRange& range) {
    const auto group = column.graphQuantity ? ceilingGroupOf(*column.graphQuantity) : std::nullopt;
    // The main graph's wording is used only for a zero-based range, and for the Processor group
    // only when the top is 100.
    const bool mainScale =
        group && range.bottom == 0 && (*group != CeilingGroup::Processor || range.top == 100);
    if (mainScale) {
        return std::string(
            scaleText(*column.graphQuantity, range.top, ScaleTextWriter::Selection).view());
    }
    const double division = (range.top - range.bottom) / 5;
    const std::string unit(logUnitName(column.unit));
    const bool attached = column.unit == LogUnit::Percent || column.unit == LogUnit::Megabytes ||
                          column.unit == LogUnit::MegabytesPerSecond;
    // Divisions of a million or more are written in full, so 2e6 goes through formatThousands;
    // smaller ones go through valueLabel.
    const std::string number =
        division >= 1e6 ? formatThousands(std::llround(division)) : valueLabel(division, division);
    // Percent and megabyte units attach directly, Bytes and nameless units add nothing, and others
    // follow a space.
    return number +
           (unit.empty() || column.unit == LogUnit::Bytes ? ""
            : attached                                    ? unit
                                                          : " " + unit) +
           " / div";
}

std::vector<TimeTick> timeTicks(std::int64_t fromMs, std::int64_t toMs, std::int64_t minSpacingMs) {
    constexpr std::int64_t kSecond = 1000;
    constexpr std::int64_t kMinute = 60 * kSecond;
    constexpr std::int64_t kHour = 60 * kMinute;
    constexpr std::int64_t kDay = 24 * kHour;
    constexpr std::array<std::int64_t, 26> kSteps = {
        100,          200,          500,       kSecond,     2 * kSecond, 5 * kSecond,  10 * kSecond,
        15 * kSecond, 30 * kSecond, kMinute,   2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute,
        30 * kMinute, kHour,        2 * kHour, 3 * kHour,   6 * kHour,   12 * kHour,   kDay,
        2 * kDay,     7 * kDay,     14 * kDay, 28 * kDay,   91 * kDay};
    // The first step of at least minSpacingMs wins; larger requests fall back to the largest step.
    std::int64_t step = kSteps.back();
    for (std::int64_t s : kSteps) {
        if (s >= minSpacingMs) {
            step = s;
            break;
        }
    }
    std::vector<TimeTick> ticks;
    if (toMs <= fromMs) {
        return ticks;
    }
    // Round in local time: the zone's offset at the start of the span.
    const std::int64_t offsetMs = localCalendar(fromMs).tm_gmtoff * kSecond;
    const std::int64_t local = fromMs + offsetMs;
    // Rounds up to a whole step in local time and converts back: with one-hour steps and a +30 min
    // offset, 10:10 UTC (10:40 local) gives 11:00 local, which is 10:30 UTC.
    std::int64_t t = (local / step + (local % step > 0 ? 1 : 0)) * step - offsetMs;
    std::string lastDate;
    // At most 1000 ticks are made.
    for (; t <= toMs && ticks.size() < 1000; t += step) {
        const std::tm tm = localCalendar(t);
        char date[32];
        char time[40];
        std::snprintf(date, sizeof date, "%d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday);
        // Label detail follows the step: date only from a day up, milliseconds below a second,
        // seconds below a minute, otherwise hours and minutes.
        if (step >= kDay) {
            std::snprintf(time, sizeof time, "%s", date);
        } else if (step < kSecond) {
            std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min,
                          tm.tm_sec, static_cast<int>(((t % kSecond) + kSecond) % kSecond));
        } else if (step < kMinute) {
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        } else {
            std::snprintf(time, sizeof time, "%02d:%02d", tm.tm_hour, tm.tm_min);
        }
        TimeTick tick{t, time, {}};
        // Sub-day ticks carry the date only when it differs from the previous tick's, so the first
        // tick always has one.
        if (step < kDay && lastDate != date) {
            tick.date = date;
        }
        lastDate = date;
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

}  // namespace tarnel::chart
