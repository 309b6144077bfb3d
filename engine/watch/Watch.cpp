#include "engine/watch/Watch.h"

#include <algorithm>
#include <string>

#include "engine/watch/FindProcessByFile.h"
#include "engine/watch/ScaleText.h"
#include "engine/watch/WatchTexts.h"
#include "platform/ShownText.h"

namespace tarnel {
namespace {

constexpr std::uint32_t kFirstSearchMs = 100;

}  // namespace

Watch::Watch(Platform& platform, WatchView& view, SampleHistory& history)
    : platform_(platform), view_(view), history_(history) {}

void Watch::start() {
    // A path cut to fit would name another file, searched for in vain.
    const std::string path = view_.filePathText();
    const bool fits = path.size() < target_.filePath.size();
    if (target_.mode == WatchMode::File && !fits) {
        view_.messageBox("File Path Too Long.");
        return;
    }
    const std::size_t kept = fits ? path.size() : 0;
    std::copy_n(path.data(), kept, target_.filePath.data());
    target_.filePath[kept] = '\0';
    state_.cycleMs = view_.cyclePosition();

    if (target_.mode == WatchMode::Process) {
        const auto row = view_.selectedRowProcess();
        if (!row) {
            target_.processId = -1;
            view_.messageBox("Process Not Selected.");
            return;
        }
        target_.processId = static_cast<std::int32_t>(row->pid);
        target_.created = row->created;
        view_.startTimer(static_cast<std::uint32_t>(state_.cycleMs));
    } else {
        if (kept == 0) {
            view_.messageBox("File Not Found.");
            return;
        }
        target_.processId = -1;
        target_.created = 0;
        view_.startTimer(kFirstSearchMs);
    }
    target_.module = {};
    clearTargetFields();
    showRunning(true);
    state_.running = true;
    history_.reset();
    resetGraph();
    state_.firstPending = true;
}

void Watch::stop() {
    showRunning(false);
    state_.running = false;
    target_.processId = -1;
    target_.created = 0;
    state_.firstPending = false;
    view_.stopTimer();
}

void Watch::tick() {
    // A stray timer message after the watch ended must not search or re-arm the timer.
    if (!state_.running) {
        return;
    }
    if (target_.processId == -1) {
        target_.processId = findProcessByFile(platform_, target_.filePath.data(), processIds_);
        view_.startTimer(static_cast<std::uint32_t>(state_.cycleMs));
        if (target_.processId == -1) {
            return;
        }
    }
    view_.showText(WatchField::Pid, pidText(target_.processId).view());

    ProcessIdentity process{static_cast<std::uint32_t>(target_.processId), target_.created};
    if (!readProcessSample(platform_, process, target_.module, reading_)) {
        targetGone();
        return;
    }
    target_.created = process.created;
    const PreviousTimes times{reading_.kernelTime, reading_.userTime};
    if (state_.firstPending) {
        state_.baseline = reading_;
        state_.previous = times;
        state_.startMs = platform_.monotonicMs();
        state_.firstPending = false;
        return;
    }

    view_.showText(WatchField::ModulePath, shownText(target_.module.path.data()));
    view_.showText(WatchField::Elapsed,
                   elapsedText(elapsedSeconds(platform_.monotonicMs(), state_.startMs)).view());
    const SampleRecord record =
        buildSampleRecord(reading_, state_.baseline, state_.previous, state_.cycleMs,
                          view_.processorCount(), view_.latestMachine(), view_.calendarTime());
    showAndAppend(record);
    state_.previous = times;
    const std::int32_t p = history_.position();
    view_.graphAddPoint(p == 0 ? SampleHistory::kCapacity - 1 : p - 1, history_.wrapped());
}

void Watch::targetGone() {
    if (target_.mode == WatchMode::Process) {
        showRunning(false);
        state_.running = false;
        view_.stopTimer();
    }
    target_.processId = -1;
    target_.created = 0;
    state_.firstPending = true;
}

void Watch::clearTargetFields() {
    for (std::size_t f = 0; f <= static_cast<std::size_t>(kLastTargetField); ++f) {
        view_.showText(static_cast<WatchField>(f), "");
    }
}

void Watch::showRunning(bool running) {
    view_.showText(WatchField::StartStop, running ? "Stop" : "Start");
    view_.enableField(WatchField::Save, !running);
    view_.enableField(WatchField::Cycle, !running);
}

// After a reset the graph's top must be the reset ceiling of the shown quantity, or a scale
// raised by the last watch would stay under a label that no longer matches it.
void Watch::resetGraph() {
    const GraphQuantity q = view_.graphQuantity();
    if (const auto group = ceilingGroupOf(q)) {
        const double top = history_.ceilings()[*group];
        view_.graphSetRange(top);
        view_.showText(WatchField::ScaleText, scaleText(q, top, ScaleTextWriter::Append).view());
    }
    view_.graphClear();
    view_.graphRedraw(0, false);
}

void Watch::showAndAppend(const SampleRecord& record) {
    for (const FieldText& t : processValueTexts(record)) {
        view_.showText(t.field, t.text.view());
    }
    const AppendResult appended = history_.append(record, view_.graphQuantity());
    if (appended.ceilingRaised) {
        view_.graphSetRange(appended.ceiling);
        view_.graphRedraw(appended.redrawNewest, appended.redrawWrapped);
    }
    if (!appended.scaleText.empty()) {
        view_.showText(WatchField::ScaleText, appended.scaleText.view());
    }
}

}  // namespace tarnel
