// Time as the record sees it, and its only wait: the real one ends early on a stop signal; the
// one of tests and benchmarks moves a scripted clock instead of sleeping.
#pragma once

#include <cstdint>

namespace tarnel::record {

class RecordClock {
  public:
    virtual ~RecordClock() = default;

    // Milliseconds of a clock that never goes back.
    virtual std::int64_t nowMs() = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t calendarTime() = 0;
    // Returns when nowMs() reaches deadlineMs (at once when it has), true; false as soon as the
    // record is asked to stop.
    virtual bool waitUntil(std::int64_t deadlineMs) = 0;
};

}  // namespace tarnel::record
