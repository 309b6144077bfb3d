// SIGINT, SIGTERM and SIGHUP taken as a request to stop, read from a descriptor instead of a
// handler, so the work in hand finishes and the program ends cleanly. Blocks them for the whole
// process while it lives.
#pragma once

#include <cstdint>

#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Sleeps until the monotonic clock reaches deadlineMs: true; false once a stop signal came
    // (also one that came before the call).
    bool waitUntil(std::int64_t deadlineMs);
    bool stopped() const { return stopped_; }

    // The monotonic clock in milliseconds.
    static std::int64_t nowMs();

  private:
    UniqueFd fd_;
    bool stopped_ = false;
};

}  // namespace tarnel::linux_platform
