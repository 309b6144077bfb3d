// A watch view that answers from its fields and records every output as one line of text.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/watch/WatchTexts.h"
#include "engine/watch/WatchView.h"

namespace tarnel {

// Gives the name a field takes in recorded events. The field is cast straight to an index, so
// kNames must follow the order of WatchField and the field must be below kWatchFieldCount.
inline std::string fieldName(WatchField field) {
    static constexpr std::array<const char*, kWatchFieldCount> kNames{"Pid",
                                                                      "ModulePath",
                                                                      "Elapsed",
                                                                      "CpuTotal",
                                                                      "CpuKernel",
                                                                      "CpuUser",
                                                                      "CpuTotalSeconds",
                                                                      "CpuKernelSeconds",
                                                                      "CpuUserSeconds",
                                                                      "MemUsage",
                                                                      "MemPeak",
                                                                      "MemDeltaUsage",
                                                                      "MemDeltaPeak",
                                                                      "PageFileUsage",
                                                                      "PageFilePeak",
                                                                      "PageFileDeltaUsage",
                                                                      "PageFileDeltaPeak",
                                                                      "IoRead",
                                                                      "IoWrite",
                                                                      "IoOther",
                                                                      "IoDeltaRead",
                                                                      "IoDeltaWrite",
                                                                      "IoDeltaOther",
                                                                      "ScaleText",
                                                                      "StartStop",
                                                                      "Save",
                                                                      "Cycle"};
    return kNames[static_cast<std::size_t>(field)];
}

// Public fields are the answers the engine reads through the query overrides, and a test may
// change them between calls. Each output override appends exactly one line to events_, such as
// "enable Save 0", "timer 1000" or "kill", and take() hands over the lines gathered so far and
// empties the list, so a test checks the outputs of one step at a time.
class RecordingWatchView : public WatchView {
  public:
    std::string filePath;
    // Empty means no row is selected, and selectedRowProcess then answers nothing.
    std::optional<std::int32_t> selectedPid;
    std::int64_t selectedCreated = 0;  // the row's start time; 0: the row does not know it
    std::int32_t cycle = 1000;
    GraphQuantity quantity = GraphQuantity::Cpu;
    PerfSnapshot machine;
    std::uint32_t processors = 4;
    // A fixed calendar time for calendarTime, so recorded outputs do not depend on the real clock.
    std::int64_t now = 1700000000;

    // The outputs since the last call.
    std::vector<std::string> take() { return std::exchange(events_, {}); }

    // Each shown text becomes "text", the field's name and the text, joined by single spaces.
    void showText(WatchField field, std::string_view text) override {
        add("text " + fieldName(field) + " " + std::string(text));
    }
    void enableField(WatchField field, bool enabled) override {
        add("enable " + fieldName(field) + " " + (enabled ? "1" : "0"));
    }
    void startTimer(std::uint32_t periodMs) override { add("timer " + std::to_string(periodMs)); }
    void stopTimer() override { add("kill"); }
    void messageBox(std::string_view text) override { add("box " + std::string(text)); }
    void graphClear() override { add("clear"); }
    void graphSetRange(double top) override {
        char text[64];
        // %.0f rounds the top to a whole number, so 2,500,000,000 records as "range 2500000000"
        // and any fraction is lost.
        std::snprintf(text, sizeof text, "range %.0f", top);
        add(text);
    }
    // The newest slot and the wrap flag go into the line as given, so a newest of -1 with the flag
    // set records as "redraw -1 1".
    void graphRedraw(std::int32_t newest, bool wrapped) override {
        add("redraw " + std::to_string(newest) + " " + (wrapped ? "1" : "0"));
    }
    void graphAddPoint(std::int32_t newest, bool wrapped) override {
        add("point " + std::to_string(newest) + " " + (wrapped ? "1" : "0"));
    }

    std::string filePathText() override { return filePath; }
    std::optional<ProcessIdentity> selectedRowProcess() override {
        if (!selectedPid) {
            return std::nullopt;
        }
        // The pid is converted to ProcessIdentity's unsigned type, and selectedCreated is passed
        // on even when it is 0.
        return ProcessIdentity{static_cast<std::uint32_t>(*selectedPid), selectedCreated};
    }
    std::int32_t cyclePosition() override { return cycle; }
    GraphQuantity graphQuantity() override { return quantity; }
    const PerfSnapshot& latestMachine() override { return machine; }
    std::uint32_t processorCount() override { return processors; }
    std::int64_t calendarTime() override { return now; }

  private:
    void add(std::string event) { events_.push_back(std::move(event)); }
    std::vector<std::string> events_;
};

// The events that show a record's process values.
inline std::vector<std::string> processValueEvents(const SampleRecord& r) {
    // Builds the lines expected when the engine shows the texts processValueTexts gives for a
    // record, in the same "text Field value" form as showText, so a test can compare them with
    // take().
    std::vector<std::string> events;
    for (const FieldText& t : processValueTexts(r)) {
        events.push_back("text " + fieldName(t.field) + " " + std::string(t.text.view()));
    }
    return events;
}

}  // namespace tarnel
