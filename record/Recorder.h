// The headless owner of a watch: it answers the watch with the command line's target and cycle
// and with the machine figures of its own once-a-second refresh, runs the watch's timer and the
// refresh on one clock, and turns every record the watch takes into a log row and a live line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/recordformats/RecordFormats.h"
#include "engine/system/MachineFigures.h"
#include "engine/system/MachineMonitor.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/Watch.h"
#include "engine/watch/WatchOwner.h"
#include "platform/Platform.h"
#include "record/CommandLine.h"
#include "record/LineSink.h"
#include "record/RecordClock.h"

namespace tarnel::record {

enum class RecordEnd {
    Done,          // the count or the duration was reached
    Interrupted,   // a stop signal
    TargetEnded,   // the process of a --pid record ended
    OutputFailed,  // a write to the log or to standard output failed
};

struct RecordOutcome {
    RecordEnd end = RecordEnd::Done;
    std::int64_t samples = 0;
    std::string message;  // for OutputFailed: what failed and why
};

class Recorder final : private WatchOwner {
  public:
    // log and live may be null (no --out, --quiet). The log's first lines are the caller's; the
    // log takes the format of the options. textfile, when given, takes the Prometheus text of
    // every sample. names name the program in the formats other than the watch log.
    Recorder(Platform& platform, RecordClock& clock, const RecordOptions& options, LineSink* log,
             LineSink* live, LineSink* textfile = nullptr, ProgramNames names = {});

    RecordOutcome run();

  private:
    void refreshMachine();
    // The watch's timer, periodic from now.
    void startTimer(std::uint32_t periodMs);
    // The watch's tick; how the record ends, when it does.
    std::optional<RecordEnd> tick();
    void emit(const SampleRecord& record);
    // The log's text of one sample in the chosen format.
    void emitLog(const SampleRecord& record, std::int64_t row, const MetricSample& metrics);
    void restarted(std::int32_t processId);
    void written(Written result, const LineSink& sink);

    // What the watch asks of its owner.
    std::string filePathText() override;
    std::optional<ProcessIdentity> selectedRowProcess() override {
        return options_.pid
                   ? std::optional(ProcessIdentity{static_cast<std::uint32_t>(*options_.pid)})
                   : std::nullopt;
    }
    std::int32_t cyclePosition() override { return options_.cycleMs; }
    GraphQuantity graphQuantity() override { return GraphQuantity::Cpu; }
    const PerfSnapshot& latestMachine() override { return machine_->snapshot(); }
    std::uint32_t processorCount() override { return processorCount_; }
    std::int64_t calendarTime() override { return clock_.calendarTime(); }

    Platform& platform_;
    RecordClock& clock_;
    RecordOptions options_;
    LineSink* log_;
    LineSink* live_;
    LineSink* textfile_;
    ProgramNames names_;
    MetricTotals totals_;
    std::int64_t baselines_ = 0;  // first readings of a target: the later ones are restarts
    std::optional<MachineMonitor> machine_;  // from the start of the run
    std::uint32_t processorCount_ = 1;
    SampleHistory history_;
    Watch watch_;
    std::optional<std::int64_t> tickDueMs_;
    std::int64_t tickPeriodMs_ = 0;
    std::int64_t samples_ = 0;
    std::optional<RecordEnd> outputEnd_;  // a sink failed, or waited until a stop signal came
    std::string outputFailure_;
};

}  // namespace tarnel::record
