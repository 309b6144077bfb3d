// The arithmetic of the chart's axes, apart from drawing: the range of a value axis, the steps
// of the time axis and the texts of both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/watch/GraphScale.h"
#include "engine/watchlog/LogColumns.h"

namespace tarnel::chart {

struct ValueRange {
    double bottom = 0;
    double top = 1;
};

// The range of a unit's axis for values from min to max: from 0 (or below it for negative
// values) up to the main graph's scale: percentages to 100, other quantities to their nice
// ceiling, no lower than the main graph's reset ceiling of the quantity's group when it has one.
ValueRange valueRange(LogUnit unit, std::optional<CeilingGroup> group, double min, double max);

// A value as a label of an axis whose largest magnitude is axisMagnitude: "250", "1,500",
// "0.05", and in millions and above every label of the axis in its one prefix ("0.5M", "1M").
std::string valueLabel(double v, double axisMagnitude);

// The "/ div" text of one shown quantity: the main graph's where it has that quantity and
// scale, else the same form with the log's unit.
std::string divisionText(const LogColumn& column, const ValueRange& range);

// The time axis: ticks at round local times, at least minSpacingMs apart.
struct TimeTick {
    std::int64_t ms = 0;
    std::string time;  // "09:05", "09:05:02", "09:05:02.500"; a date alone for whole days
    std::string date;  // "2026/03/07" at the first tick and where the day changes, else empty
};
std::vector<TimeTick> timeTicks(std::int64_t fromMs, std::int64_t toMs, std::int64_t minSpacingMs);

}  // namespace tarnel::chart
