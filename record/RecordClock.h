// Time as the record sees it, and its only wait: the real one ends early on a stop signal; the
// one of tests and benchmarks moves a scripted clock instead of sleeping.
#pragma once

#include <cstdint>

namespace tarnel::record {

enum class ClockWake {
    Deadline,     // the time waited for has come
    Stopped,      // the record is asked to stop
    TargetEnded,  // the command the record started has ended; not reaped yet, it can still be read
};

class RecordClock {
  public:
    virtual ~RecordClock() = default;

    // Milliseconds of a clock that never goes back.
    virtual std::int64_t nowMs() = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t calendarTime() = 0;
    // Returns when nowMs() reaches deadlineMs (at once when it has), or sooner when the record
    // is asked to stop or its command ends.
    virtual ClockWake waitUntil(std::int64_t deadlineMs) = 0;
};

}  // namespace tarnel::record
