// What the watch asks of its owner: the values it keeps, read when the watch needs them. The
// owner presents what Start and the tick say happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/system/MachineFigures.h"
#include "engine/watch/GraphScale.h"
#include "engine/watch/ProcessReading.h"

namespace tarnel {

class WatchOwner {
  public:
    virtual ~WatchOwner() = default;

    // Read at Start: the file path, as bytes, the process of the selected row of the process list
    // (none when no row is selected; a start time of 0 when the row does not know it) and the
    // cycle in milliseconds.
    virtual std::string filePathText() = 0;
    virtual std::optional<ProcessIdentity> selectedRowProcess() = 0;
    virtual std::int32_t cyclePosition() = 0;

    // The graph's quantity (read at Start and at every record) and, read when a record is built,
    // the machine figures, processor count and calendar time.
    virtual GraphQuantity graphQuantity() = 0;
    virtual const PerfSnapshot& latestMachine() = 0;  // of the last machine refresh
    virtual std::uint32_t processorCount() = 0;
    virtual std::int64_t calendarTime() = 0;  // seconds since 1970-01-01 00:00 UTC
};

}  // namespace tarnel
