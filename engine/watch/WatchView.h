// What the watch needs from the main dialog that owns it: its controls, timer 101, message boxes
// and graph, and the values the owner keeps. The window implements it; tests record it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/system/PerfSnapshot.h"
#include "engine/watch/GraphQuantity.h"

namespace tarnel {

class WatchView {
  public:
    virtual ~WatchView() = default;

    // Controls by resource number (WatchControls.h and processValueTexts): window texts,
    // button 1005's caption included, and enabling.
    virtual void setControlText(int controlId, std::string_view text) = 0;
    virtual void enableControl(int controlId, bool enabled) = 0;
    virtual void setTimer(int timerId, std::uint32_t periodMs) = 0;
    virtual void killTimer(int timerId) = 0;
    // OK button, the application's name as title.
    virtual void messageBox(std::string_view text) = 0;

    // The graph, drawing the history's series.
    virtual void graphClear() = 0;
    virtual void graphSetRange(double top) = 0;  // the scale runs from 0 to top
    virtual void graphRedraw(std::int32_t newest, bool wrapped) = 0;
    virtual void graphAddPoint(std::int32_t newest, bool wrapped) = 0;

    // Read at Start: edit 1000, the selected row of list 1009 (its process identifier, none when
    // no row is selected) and the position of up-down control 1018.
    virtual std::string filePathText() = 0;
    virtual std::optional<std::int32_t> selectedRowPid() = 0;
    virtual std::int32_t cyclePosition() = 0;

    // What the owner holds: the graph's quantity (read at Start and at every record) and, read
    // when a record is built, the machine figures, processor count and calendar time.
    virtual GraphQuantity graphQuantity() = 0;
    virtual const PerfSnapshot& latestMachine() = 0;  // of the last machine refresh
    virtual std::uint32_t processorCount() = 0;
    virtual std::int64_t calendarTime() = 0;  // seconds since 1970-01-01 00:00 UTC
};

}  // namespace tarnel
