#include "record/Recorder.h"

#include <algorithm>
#include <utility>

#include "engine/watchlog/WatchLogFormat.h"
#include "record/LiveLines.h"

namespace tarnel::record {

namespace {

constexpr std::int64_t kMachineRefreshMs = 1000;

}  // namespace

Recorder::Recorder(Platform& platform, RecordClock& clock, const RecordOptions& options,
                   LineSink* log, LineSink* live, LineSink* textfile, ProgramNames names)
    : platform_(platform),
      clock_(clock),
      options_(options),
      log_(log),
      live_(live),
      textfile_(textfile),
      names_(std::move(names)),
      watch_(platform, *this, history_) {}

RecordOutcome Recorder::run() {
    // The first machine sample is taken as the monitor is made.
    machine_.emplace(platform_);
    processorCount_ = platform_.processorCount();
    watch_.setMode(options_.file ? WatchMode::File : WatchMode::Process);
    watch_.setTree(options_.tree);
    // A command is recorded from its very start: what it used before the first reading counts.
    watch_.setStartSeen(!options_.command.empty());

    const std::int64_t startMs = clock_.nowMs();
    const std::optional<std::int64_t> endMs =
        options_.forMs ? std::optional(startMs + *options_.forMs) : std::nullopt;
    // The machine figures of the first refresh are in hand at the first sample, so that no row
    // carries figures the machine never had; at equal times the refresh goes first.
    std::int64_t refreshDueMs =
        startMs + std::min<std::int64_t>(kMachineRefreshMs, options_.cycleMs);
    // A refused Start arms no timer; the first tick then finds no watch running.
    if (const WatchStart started = watch_.start(); !started.refused) {
        startTimer(started.timerMs);
    }
    // The baseline at once: sample n comes n cycles after the start.
    if (const auto end = tick()) {
        return {*end, samples_, outputFailure_};
    }

    for (;;) {
        std::int64_t next = refreshDueMs;
        if (tickDueMs_) {
            next = std::min(next, *tickDueMs_);
        }
        if (endMs) {
            next = std::min(next, *endMs);
        }
        const ClockWake wake = clock_.waitUntil(next);
        if (wake == ClockWake::Stopped) {
            return {RecordEnd::Interrupted, samples_, {}};
        }
        if (wake == ClockWake::TargetEnded) {
            // One last sample reads what the command, and its tree, used to its very end.
            const std::optional<RecordEnd> end = tick();
            return {end.value_or(RecordEnd::TargetEnded), samples_, outputFailure_};
        }
        const std::int64_t now = clock_.nowMs();
        if (now >= refreshDueMs) {
            refreshMachine();
            refreshDueMs = std::max(refreshDueMs + kMachineRefreshMs, now + 1);
        }
        if (tickDueMs_ && now >= *tickDueMs_) {
            // A periodic timer: the next tick keeps the rhythm unless it fell behind.
            tickDueMs_ = std::max(*tickDueMs_ + tickPeriodMs_, now + 1);
            if (const auto end = tick()) {
                return {*end, samples_, outputFailure_};
            }
        }
        // A sample due at the end is still taken: a duration of n cycles gives n samples.
        if (endMs && now >= *endMs) {
            return {RecordEnd::Done, samples_, {}};
        }
    }
}

std::optional<RecordEnd> Recorder::tick() {
    const WatchTick ticked = watch_.tick();
    if (ticked.timerMs) {
        startTimer(*ticked.timerMs);
    }
    if (ticked.event == TickEvent::Ended) {
        tickDueMs_.reset();
    } else if (ticked.event == TickEvent::Record) {
        emit(history_.records()[static_cast<std::size_t>(ticked.newest)]);
    } else if (ticked.event == TickEvent::Baseline && baselines_++ > 0) {
        restarted(ticked.processId);
    }
    if (outputEnd_) {
        return outputEnd_;
    }
    if (options_.count && samples_ >= *options_.count) {
        return RecordEnd::Done;
    }
    if (!watch_.state().running) {
        return RecordEnd::TargetEnded;
    }
    return std::nullopt;
}

void Recorder::refreshMachine() {
    machine_->refresh();
}

void Recorder::startTimer(std::uint32_t periodMs) {
    tickPeriodMs_ = periodMs;
    tickDueMs_ = clock_.nowMs() + periodMs;
}

std::string Recorder::filePathText() {
    return options_.file.value_or("");
}

void Recorder::restarted(std::int32_t processId) {
    totals_.restarted();
    if (log_ != nullptr && !outputEnd_ && options_.format == RecordFormat::Csv) {
        written(log_->write(csvRestartRow(clock_.calendarTime(), processId, totals_.restarts(),
                                          names_, options_.tree)),
                *log_);
    }
}

void Recorder::emit(const SampleRecord& record) {
    const std::int64_t row = ++samples_;
    // The figures in base units serve every format but the watch log.
    MetricSample metrics;
    if (options_.format != RecordFormat::Tsv || textfile_ != nullptr) {
        metrics = totals_.sample(record, row, watch_.target().processId, watch_.target().created);
    }
    if (log_ != nullptr && !outputEnd_) {
        emitLog(record, row, metrics);
    }
    if (textfile_ != nullptr && !outputEnd_) {
        written(textfile_->write(
                    exposition(metrics, names_, options_.labelPid, Exposition::PrometheusText)),
                *textfile_);
    }
    if (live_ != nullptr && !outputEnd_ && titleBefore(row)) {
        written(live_->write(liveTitle(options_.tree)), *live_);
    }
    if (live_ != nullptr && !outputEnd_) {
        char line[kLiveLineMax];
        written(live_->write({line, formatLiveLine(record, row, line)}), *live_);
    }
}

void Recorder::emitLog(const SampleRecord& record, std::int64_t row, const MetricSample& metrics) {
    switch (options_.format) {
        case RecordFormat::Tsv: {
            char line[kLogLineMax];
            // Rows are numbered over the whole run; the log's own counter is 32 bits wide, which
            // at the shortest cycle lasts more than six years.
            const std::size_t n = formatLogLine(record, static_cast<std::int32_t>(row), line);
            written(log_->write({line, n}), *log_);
            return;
        }
        case RecordFormat::Csv:
            written(log_->write(csvRow(metrics, names_)), *log_);
            return;
        case RecordFormat::Jsonl:
            written(log_->write(jsonLine(metrics, names_)), *log_);
            return;
        case RecordFormat::OpenMetrics:
            written(log_->write(
                        exposition(metrics, names_, options_.labelPid, Exposition::OpenMetrics)),
                    *log_);
            return;
    }
}

void Recorder::written(Written result, const LineSink& sink) {
    if (result == Written::Failed) {
        outputEnd_ = RecordEnd::OutputFailed;
        outputFailure_ = sink.failure();
    } else if (result == Written::Stopped) {
        outputEnd_ = RecordEnd::Interrupted;
    }
}

}  // namespace tarnel::record
