// SIGINT, SIGTERM and SIGHUP taken as a request to stop, read from a descriptor instead of a
// handler, so the work in hand finishes and the program ends cleanly. Blocks them for the whole
// process while it lives.
#pragma once

#include <sys/types.h>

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
    // From now on a stop signal belongs to this child while it runs: it is passed on (unless
    // the terminal sent it, which signals the child's whole process group itself) and stops
    // nothing. Once the child has ended, a stop signal stops again.
    void passTo(pid_t child) { child_ = child; }

    // The monotonic clock in milliseconds.
    static std::int64_t nowMs();

  private:
    // Whether the signal went to the child instead.
    bool passedOn(int signal, int code) const;

    UniqueFd fd_;
    bool stopped_ = false;
    pid_t child_ = 0;
};

}  // namespace tarnel::linux_platform
