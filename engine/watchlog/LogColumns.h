// What each column of a watch log holds, known from its title: the quantity, its unit, how its
// cells are written and the main graph's quantity it matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/watch/GraphScale.h"

namespace tarnel {

enum class LogUnit {
    RowNumber,  // "No."
    DateTime,   // "Date/Time"
    Percent,
    Seconds,
    Bytes,
    MegabytesPerSecond,
    Megabytes,
    PagesPerSecond,
    Count,  // a title this program never wrote: a plain number
};

// How the cells are written: "%d", "%0.Nf" or with thousands separators.
enum class LogCellKind { Integer, Fixed, Grouped, DateTime };

struct LogColumn {
    std::string title;     // as the file has it
    std::string quantity;  // the title without its unit: "CPU@Kernel", "Perf.Disk Read"
    LogUnit unit = LogUnit::Count;
    LogCellKind kind = LogCellKind::Fixed;
    // Values are kept as integers of 10^-decimals: exact for every cell this program writes.
    int decimals = 0;
    // The main graph's quantity whose main line this column is, for its scale and "/ div" text.
    std::optional<GraphQuantity> graphQuantity;
};

// The column a title describes.
LogColumn describeLogColumn(std::string_view title);

// The unit as an axis names it: "%", "s", "bytes", "MB/s", "MB", "pages/s"; empty for a count.
std::string_view logUnitName(LogUnit unit);

// 10^decimals for the kept integers, decimals 0..9.
std::int64_t logDecimalScale(int decimals);

}  // namespace tarnel
