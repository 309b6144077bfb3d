#include "platform/linux/StopSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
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

StopSignals::Wake StopSignals::wait(int fd, short events, std::optional<std::int64_t> deadlineMs) {
    for (;;) {
        if (stopped_) {
            return Wake::Stopped;
        }
        const std::int64_t left = deadlineMs ? *deadlineMs - nowMs() : 0;
        const timespec timeout{static_cast<time_t>(left > 0 ? left / 1000 : 0),
                               static_cast<long>(left > 0 ? left % 1000 * 1000000 : 0)};
        if (!fd_) {
            // Nothing to read the signals from: they keep their default action, which ends the
            // program while it sleeps or waits.
            pollfd p{fd, events, 0};
            const int ready =
                ::ppoll(&p, fd >= 0 ? 1 : 0, deadlineMs ? &timeout : nullptr, nullptr);
            if (ready > 0) {
                return Wake::Ready;
            }
            if (ready == 0 || left <= 0) {
                return Wake::Deadline;
            }
            continue;
        }
        pollfd p[2] = {{fd_.get(), POLLIN, 0}, {fd, events, 0}};
        const int ready = ::ppoll(p, fd >= 0 ? 2 : 1, deadlineMs ? &timeout : nullptr, nullptr);
        if (ready > 0) {
            // A descriptor that is ready is served first: the line in hand still reaches it, and
            // the signal is read at the next wait.
            if (fd >= 0 && p[1].revents != 0) {
                return Wake::Ready;  // an error or hang-up shows in the next read or write
            }
            signalfd_siginfo info;
            if (::read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info) &&
                !passedOn(static_cast<int>(info.ssi_signo), info.ssi_code)) {
                stopped_ = true;
            }
        } else if (ready == 0) {
            return Wake::Deadline;  // the whole timeout has passed: the deadline is reached
        } else if (errno != EINTR) {
            // Cannot poll: the caller tries its descriptor, or the deadline is slept out.
            if (fd >= 0) {
                return Wake::Ready;
            }
            ::nanosleep(&timeout, nullptr);
            return Wake::Deadline;
        }
    }
}

bool StopSignals::passedOn(int signal, int code) const {
    if (child_ <= 0) {
        return false;
    }
    // An unreaped child keeps its identifier, so the signal cannot reach another process.
    siginfo_t state{};
    if (::waitid(P_PID, static_cast<id_t>(child_), &state, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        state.si_pid != 0) {
        return false;
    }
    if (code != SI_KERNEL) {
        ::kill(child_, signal);
    }
    return true;
}

}  // namespace tarnel::linux_platform
