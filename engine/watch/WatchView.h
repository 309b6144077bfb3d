// What the watch needs from its owner: fields to show texts in, a cycle timer, message boxes, the
// graph, and the values the owner keeps. The main dialog implements it; tests record it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/system/PerfSnapshot.h"
#include "engine/watch/GraphQuantity.h"
#include "engine/watch/ProcessReading.h"
#include "engine/watch/WatchField.h"

namespace tarnel {

class WatchView {
  public:
    virtual ~WatchView() = default;

    // A field's text, the Start/Stop caption included, and whether the user may use it.
    virtual void showText(WatchField field, std::string_view text) = 0;
    virtual void enableField(WatchField field, bool enabled) = 0;
    // The timer whose every expiry calls Watch::tick; starting it again changes its period.
    virtual void startTimer(std::uint32_t periodMs) = 0;
    virtual void stopTimer() = 0;
    // OK button, the application's name as title.
    virtual void messageBox(std::string_view text) = 0;

    // The graph, drawing the history's series.
    virtual void graphClear() = 0;
    virtual void graphSetRange(double top) = 0;  // the scale runs from 0 to top
    virtual void graphRedraw(std::int32_t newest, bool wrapped) = 0;
    virtual void graphAddPoint(std::int32_t newest, bool wrapped) = 0;

    // Read at Start: the file path, as bytes, the process of the selected row of the process list
    // (none when no row is selected; a start time of 0 when the row does not know it) and the
    // cycle in milliseconds.
    virtual std::string filePathText() = 0;
    virtual std::optional<ProcessIdentity> selectedRowProcess() = 0;
    virtual std::int32_t cyclePosition() = 0;

    // What the owner holds: the graph's quantity (read at Start and at every record) and, read
    // when a record is built, the machine figures, processor count and calendar time.
    virtual GraphQuantity graphQuantity() = 0;
    virtual const PerfSnapshot& latestMachine() = 0;  // of the last machine refresh
    virtual std::uint32_t processorCount() = 0;
    virtual std::int64_t calendarTime() = 0;  // seconds since 1970-01-01 00:00 UTC
};

}  // namespace tarnel
