// A watch owner that answers from its fields, and what Start and the tick said as lines of text.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/watch/Watch.h"

namespace tarnel {

// Each WatchOwner query returns one public field as it stands, so a test can change a field
// between Watch::start and Watch::tick and the watch sees the new value at its next query.
class ScriptedWatchOwner : public WatchOwner {
  public:
    std::string filePath;
    // Left empty, selectedRowProcess reports no row, which a Process-mode start refuses as
    // ProcessNotSelected.
    std::optional<std::int32_t> selectedPid;
    std::int64_t selectedCreated = 0;  // the row's start time; 0: the row does not know it
    std::int32_t cycle = 1000;
    GraphQuantity quantity = GraphQuantity::Cpu;
    PerfSnapshot machine;
    std::uint32_t processors = 4;
    // Returned by calendarTime and stored as the time of each record the watch appends.
    std::int64_t now = 1700000000;

    std::string filePathText() override { return filePath; }
    std::optional<ProcessIdentity> selectedRowProcess() override {
        if (!selectedPid) {
            return std::nullopt;
        }
        return ProcessIdentity{static_cast<std::uint32_t>(*selectedPid), selectedCreated};
    }
    std::int32_t cyclePosition() override { return cycle; }
    GraphQuantity graphQuantity() override { return quantity; }
    const PerfSnapshot& latestMachine() override { return machine; }
    std::uint32_t processorCount() override { return processors; }
    std::int64_t calendarTime() override { return now; }
};

using Events = std::vector<std::string>;

// %.0f prints the ceiling as a whole number without grouping, e.g. 5000000 gives "range 5000000".
inline std::string rangeEvent(double top) {
    char text[64];
    std::snprintf(text, sizeof text, "range %.0f", top);
    return text;
}

// "refused <why>", or the timer's period and the reset scale.
inline Events describe(const WatchStart& started) {
    if (started.refused) {
        // Indexed by the refusal's numeric value, so the order here must follow the order of that
        // enum's values.
        static constexpr const char* kWhy[] = {"PathTooLong", "ProcessNotSelected", "FileNotFound"};
        return {std::string("refused ") + kWhy[static_cast<int>(*started.refused)]};
    }
    // The timer period always comes first; range and scale lines follow only when Start reset a
    // scale.
    Events events{"timer " + std::to_string(started.timerMs)};
    if (started.scale) {
        events.push_back(rangeEvent(started.scale->top));
        events.push_back("scale " + std::string(started.scale->text.view()));
    }
    return events;
}

// In the order an owner presents them: a re-armed timer, the event and its target, then what a
// record did to the graph.
inline Events describe(const WatchTick& ticked) {
    Events events;
    if (ticked.timerMs) {
        events.push_back("timer " + std::to_string(*ticked.timerMs));
    }
    const std::string pid = std::to_string(ticked.processId);
    switch (ticked.event) {
        case TickEvent::None:
            break;
        case TickEvent::Searching:
            events.push_back("searching");
            break;
        case TickEvent::Baseline:
            events.push_back("baseline " + pid);
            break;
        case TickEvent::SearchingAgain:
            events.push_back("gone " + pid + ", searching again");
            break;
        case TickEvent::Ended:
            events.push_back("gone " + pid + ", ended");
            break;
        case TickEvent::Record: {
            events.push_back("record " + pid + " after " + std::to_string(ticked.elapsedSeconds) +
                             " s");
            const AppendResult& a = ticked.appended;
            // A raised ceiling is reported before the new point, together with the index and wrap
            // flag of the redraw. In the memory test this gives "range 5000000" and then "redraw
            // -1 0".
            if (a.ceilingRaised) {
                events.push_back(rangeEvent(a.ceiling));
                events.push_back("redraw " + std::to_string(a.redrawNewest) + " " +
                                 (a.redrawWrapped ? "1" : "0"));
            }
            // An empty label means the record left the scale text unchanged, so no scale line is
            // emitted.
            if (!a.scaleText.empty()) {
                events.push_back("scale " + std::string(a.scaleText.view()));
            }
            // The wrap flag prints as 1 or 0, so the first record of a fresh history reads "point
            // 0 0".
            events.push_back("point " + std::to_string(ticked.newest) + " " +
                             (ticked.wrapped ? "1" : "0"));
            break;
        }
    }
    return events;
}

}  // namespace tarnel
