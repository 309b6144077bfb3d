#include "platform/linux/StartedCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tarnel::linux_platform {

namespace {

// execvp's search path when PATH is not set.
constexpr std::string_view kDefaultPath = "/bin:/usr/bin";

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

GivenSignals GivenSignals::now() {
    GivenSignals given{};
    ::sigprocmask(SIG_BLOCK, nullptr, &given.mask);
    ::sigemptyset(&given.defaults);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (signal != SIGKILL && signal != SIGSTOP && ::sigaction(signal, nullptr, &action) == 0 &&
            action.sa_handler == SIG_DFL) {
            ::sigaddset(&given.defaults, signal);
        }
    }
    return given;
}

ProgramLookup findProgram(std::string_view name) {
    const auto runnable = [](const std::string& path) -> int {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return errno == ENOENT || errno == ENOTDIR ? ENOENT : errno;
        }
        return S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0
                   ? 0
                   : EACCES;
    };
    if (name.empty()) {
        return {{}, ENOENT};
    }
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        const int error = runnable(path);
        return {std::move(path), error};
    }
    const char* variable = std::getenv("PATH");
    std::string_view folders = variable != nullptr ? variable : kDefaultPath;
    int error = ENOENT;
    for (;;) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        std::string path = folder.empty() ? std::string(".") : std::string(folder);
        path += '/';
        path += name;
        const int found = runnable(path);
        if (found == 0) {
            return {std::move(path), 0};
        }
        // As execvp: a file that may not be run is remembered, and the search goes on.
        if (found == EACCES) {
            error = EACCES;
        }
        if (colon == std::string_view::npos) {
            return {{}, error};
        }
        folders.remove_prefix(colon + 1);
    }
}

int StartedCommand::start(const std::vector<std::string>& words, const GivenSignals& given) {
    if (words.empty()) {
        return ENOENT;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        return errno;
    }
    // The end of every child is read from a descriptor; SIGCHLD must keep its default action,
    // or ended children would vanish unreaped, their status and their account lost.
    sigset_t child;
    ::sigemptyset(&child);
    ::sigaddset(&child, SIGCHLD);
    ::signal(SIGCHLD, SIG_DFL);
    if (::sigprocmask(SIG_BLOCK, &child, nullptr) != 0) {
        return errno;
    }
    childSignals_.reset(::signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!childSignals_) {
        return errno;
    }

    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    // The child says why its exec failed through this pipe, which a successful exec closes.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    UniqueFd reason(ends[0]);
    UniqueFd reasonSent(ends[1]);
    // Not posix_spawn: the C library's leaves its own internal signals ignored in the command.
    pid_ = ::fork();
    if (pid_ < 0) {
        pid_ = 0;
        return errno;
    }
    if (pid_ == 0) {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (::sigismember(&given.defaults, signal) == 1) {
                ::signal(signal, SIG_DFL);
            }
        }
        ::sigprocmask(SIG_SETMASK, &given.mask, nullptr);
        ::execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t sent = ::write(reasonSent.get(), &error, sizeof error);
        ::_exit(127);
    }
    reasonSent.reset();
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(reason.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
        return error;
    }
    return 0;
}

StopSignals::Wake StartedCommand::wait(StopSignals& signals,
                                       std::optional<std::int64_t> deadlineMs) {
    for (;;) {
        if (ended_) {
            return StopSignals::Wake::Ready;
        }
        const StopSignals::Wake wake = signals.wait(childSignals_.get(), POLLIN, deadlineMs);
        if (wake != StopSignals::Wake::Ready) {
            return wake;
        }
        signalfd_siginfo info;
        while (::read(childSignals_.get(), &info, sizeof info) > 0) {
        }
        reapOthers();
    }
}

// Every ended child but the command, whose status is left for finish(); seeing the command ended
// stops the round, which finish() completes.
void StartedCommand::reapOthers() {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) {
            return;
        }
        if (info.si_pid == pid_) {
            ended_ = true;
            return;
        }
        ::waitid(P_PID, static_cast<id_t>(info.si_pid), &info, WEXITED | WNOHANG);
    }
}

CommandEnd StartedCommand::finish(StopSignals& signals) {
    while (!ended_ && wait(signals, std::nullopt) != StopSignals::Wake::Stopped) {
    }
    CommandEnd end;
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED) != 0 && errno == EINTR) {
    }
    if (info.si_code == CLD_EXITED) {
        end.status = info.si_status;
    } else {
        end.signal = info.si_status;
        end.status = 128 + info.si_status;
    }
    ended_ = true;
    // Reaped, its identifier may be given again: no signal goes there any more.
    signals.passTo(0);
    for (;;) {
        info = {};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG) != 0 || info.si_pid == 0) {
            break;
        }
    }
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    end.userSeconds = seconds(usage.ru_utime);
    end.systemSeconds = seconds(usage.ru_stime);
    end.othersRun = ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
    return end;
}

}  // namespace tarnel::linux_platform
