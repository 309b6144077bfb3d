#include "platform/linux/StopSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>

#include <cerrno>

#include "platform/linux/Clock.h"

namespace tarnel::linux_platform {

namespace {

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    const sigset_t set = stopSet();
    sigset_t previous;
    if (::sigprocmask(SIG_BLOCK, &set, &previous) != 0) {
        return;
    }
    fd_.reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    // Without the descriptor the signals must keep their default action, or nothing could stop
    // the program.
    if (!fd_) {
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    }
}

// The signals stay blocked: one more arriving while the program finishes must not kill it
// before its files are closed.
StopSignals::~StopSignals() = default;

std::int64_t StopSignals::nowMs() {
    return static_cast<std::int64_t>(nanosecondsOf(CLOCK_MONOTONIC) / 1000000);
}

bool StopSignals::waitUntil(std::int64_t deadlineMs) {
    for (;;) {
        if (stopped_) {
            return false;
        }
        const std::int64_t left = deadlineMs - nowMs();
        const timespec timeout{static_cast<time_t>(left > 0 ? left / 1000 : 0),
                               static_cast<long>(left > 0 ? left % 1000 * 1000000 : 0)};
        if (!fd_) {
            if (left <= 0) {
                return true;
            }
            ::nanosleep(&timeout, nullptr);
            continue;
        }
        pollfd p{fd_.get(), POLLIN, 0};
        const int ready = ::ppoll(&p, 1, &timeout, nullptr);
        if (ready > 0) {
            signalfd_siginfo info;
            if (::read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                stopped_ = true;
            }
        } else if (ready == 0) {
            return true;  // the whole timeout has passed: the deadline is reached
        } else if (ready < 0 && errno != EINTR) {
            ::nanosleep(&timeout, nullptr);  // cannot poll: sleep rather than spin
        }
    }
}

}  // namespace tarnel::linux_platform
