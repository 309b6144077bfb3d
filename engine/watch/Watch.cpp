#include "engine/watch/Watch.h"

#include <algorithm>
#include <string>

#include "engine/watch/GraphScale.h"
#include "engine/watch/ProcessReading.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {
namespace {

constexpr std::uint32_t kFirstSearchMs = 100;

}  // namespace

Watch::Watch(Platform& platform, WatchOwner& owner, SampleHistory& history)
    : platform_(platform), owner_(owner), history_(history) {}

WatchStart Watch::start() {
    WatchStart started;
    // A path cut to fit would name another file, searched for in vain.
    const std::string path = owner_.filePathText();
    const bool fits = path.size() < target_.filePath.size();
    if (target_.mode == WatchMode::File && !fits) {
        started.refused = StartRefusal::PathTooLong;
        return started;
    }
    const std::size_t kept = fits ? path.size() : 0;
    std::copy_n(path.data(), kept, target_.filePath.data());
    target_.filePath[kept] = '\0';
    state_.cycleMs = owner_.cyclePosition();

    if (target_.mode == WatchMode::Process) {
        const auto row = owner_.selectedRowProcess();
        if (!row) {
            target_.processId = -1;
            started.refused = StartRefusal::ProcessNotSelected;
            return started;
        }
        target_.processId = static_cast<std::int32_t>(row->pid);
        target_.created = row->created;
        started.timerMs = static_cast<std::uint32_t>(state_.cycleMs);
    } else {
        if (kept == 0) {
            started.refused = StartRefusal::FileNotFound;
            return started;
        }
        target_.processId = -1;
        target_.created = 0;
        started.timerMs = kFirstSearchMs;
    }
    target_.module = {};
    targetRef_.close();
    state_.running = true;
    state_.tree = tree_;
    history_.reset();
    started.scale = resetScale();
    state_.firstPending = true;
    return started;
}

void Watch::stop() {
    state_.running = false;
    target_.processId = -1;
    target_.created = 0;
    targetRef_.close();
    state_.firstPending = false;
}

WatchTick Watch::tick() {
    WatchTick ticked;
    // A stray timer message after the watch ended must not search or re-arm the timer.
    if (!state_.running) {
        return ticked;
    }
    if (target_.processId == -1) {
        target_.processId = findProcessByFile(platform_, target_.filePath.data(), processIds_);
        ticked.timerMs = static_cast<std::uint32_t>(state_.cycleMs);
        if (target_.processId == -1) {
            ticked.event = TickEvent::Searching;
            return ticked;
        }
    }
    ticked.processId = target_.processId;

    ProcessIdentity process{static_cast<std::uint32_t>(target_.processId), target_.created};
    if (!readTarget(process)) {
        ticked.event = targetGone();
        return ticked;
    }
    target_.created = process.created;
    const PreviousTimes times{reading_.kernelTime, reading_.userTime};
    if (state_.firstPending) {
        state_.baseline = startSeen_ ? ProcessSample{} : reading_;
        state_.previous = times;
        state_.startMs = platform_.monotonicMs();
        state_.firstPending = false;
        ticked.event = TickEvent::Baseline;
        return ticked;
    }

    ticked.event = TickEvent::Record;
    ticked.elapsedSeconds = elapsedSeconds(platform_.monotonicMs(), state_.startMs);
    SampleRecord record =
        buildSampleRecord(reading_, state_.baseline, state_.previous, state_.cycleMs,
                          owner_.processorCount(), owner_.latestMachine(), owner_.calendarTime());
    if (state_.tree) {
        record.processCount = processTree_.processCount();
    }
    ticked.appended = history_.append(record, owner_.graphQuantity());
    state_.previous = times;
    const std::int32_t p = history_.position();
    ticked.newest = p == 0 ? SampleHistory::kCapacity - 1 : p - 1;
    ticked.wrapped = history_.wrapped();
    return ticked;
}

bool Watch::readTarget(ProcessIdentity& process) {
    if (!state_.tree) {
        return readProcessSample(platform_, process, targetRef_, target_.module, reading_);
    }
    // The root is found as a lone target is, which names its module and start; the tree then
    // reads it among its members, by identity, until it has ended and been reaped.
    if (state_.firstPending) {
        ProcessSample root;
        if (!readProcessSample(platform_, process, targetRef_, target_.module, root)) {
            return false;
        }
        targetRef_.close();
        processTree_.reset(process);
    }
    return processTree_.read(platform_, reading_);
}

TickEvent Watch::targetGone() {
    target_.processId = -1;
    target_.created = 0;
    state_.firstPending = true;
    if (target_.mode == WatchMode::Process) {
        state_.running = false;
        return TickEvent::Ended;
    }
    return TickEvent::SearchingAgain;
}

// After a reset the graph's top must be the reset ceiling of the shown quantity, or a scale
// raised by the last watch would stay under a label that no longer matches it.
std::optional<GraphScale> Watch::resetScale() {
    const GraphQuantity q = owner_.graphQuantity();
    const auto group = ceilingGroupOf(q);
    if (!group) {
        return std::nullopt;
    }
    const double top = history_.ceilings()[*group];
    return GraphScale{top, scaleText(q, top, ScaleTextWriter::Append)};
}

}  // namespace tarnel
