// A record clock that moves the scripted platform's clock instead of sleeping, and keeps what the
// record writes in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/scripted/ScriptedPlatform.h"
#include "record/LineSink.h"
#include "record/RecordClock.h"

namespace tarnel::record {

class ScriptedRecordClock final : public RecordClock {
  public:
    explicit ScriptedRecordClock(ScriptedPlatform& platform) : platform_(platform) {}

    std::int64_t now = 0;
    std::optional<std::int64_t> stopAt;         // a stop signal arrives at this time
    std::optional<std::int64_t> commandEndsAt;  // the record's command ends at this time
    std::function<void(std::int64_t)> onTime;   // called each time the clock has moved

    std::int64_t nowMs() override { return now; }
    std::int64_t calendarTime() override { return 1772841902 + now / 1000; }
    ClockWake waitUntil(std::int64_t deadlineMs) override {
        const bool stops = stopAt && deadlineMs >= *stopAt;
        const bool ends = !stops && commandEndsAt && deadlineMs >= *commandEndsAt;
        const std::int64_t to = stops ? *stopAt : ends ? *commandEndsAt : deadlineMs;
        if (to > now) {
            platform_.advance(static_cast<std::uint32_t>(to - now));
            now = to;
            if (onTime) {
                onTime(now);
            }
        }
        return stops ? ClockWake::Stopped : ends ? ClockWake::TargetEnded : ClockWake::Deadline;
    }

  private:
    ScriptedPlatform& platform_;
};

class KeptLines final : public LineSink {
  public:
    std::string text;
    std::optional<std::size_t> failAfter;  // writes that succeed before every write fails
    Written failing = Written::Failed;     // how they fail

    Written write(std::string_view t) override {
        if (failAfter && writes_ >= *failAfter) {
            return failing;
        }
        ++writes_;
        text += t;
        return Written::Done;
    }
    std::string failure() const override { return "Writing \"kept\" failed: No space left"; }

  private:
    std::size_t writes_ = 0;
};

}  // namespace tarnel::record
