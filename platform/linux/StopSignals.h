// SIGINT, SIGTERM and SIGHUP taken as a request to stop, read from a descriptor instead of a
// handler, so the work in hand finishes and the program ends cleanly. Blocks them for the whole
// process while it lives.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    enum class Wake { Ready, Deadline, Stopped };

    // Sleeps until fd is ready for events (poll's bits; fd -1 waits for nothing), until the
    // monotonic clock reaches deadlineMs (none: no deadline) or until a stop signal comes (also
    // one that came before the call), whichever is first.
    Wake wait(int fd, short events, std::optional<std::int64_t> deadlineMs);
    // Sleeps until the monotonic clock reaches deadlineMs: true; false once a stop signal came.
    bool waitUntil(std::int64_t deadlineMs) { return wait(-1, 0, deadlineMs) != Wake::Stopped; }
    bool stopped() const { return stopped_; }

    // The monotonic clock in milliseconds.
    static std::int64_t nowMs();

  private:
    UniqueFd fd_;
    bool stopped_ = false;
};

}  // namespace tarnel::linux_platform
