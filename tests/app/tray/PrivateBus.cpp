/*
 * Runs a private dbus-daemon for a test and points the process's session bus address at it, with
 * ScopedEnv putting the old value back. The constructor forks the daemon and reads the address it
 * prints through a pipe; only then does it set the variable. Stop, Pause and Resume act on the
 * child by its pid, and a pid of 0 makes each of them do nothing.
 */
#include "tests/app/tray/PrivateBus.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tarnel::test {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // An unset variable is remembered as an empty optional, so the destructor unsets it again
    // rather than setting it to an empty string.
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

GDBusConnection* openBusConnection(const std::string& address) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

PrivateBus::PrivateBus() {
    int out[2];
    // A failed pipe leaves pid_ 0 and address_ empty, so Started() is false.
    if (::pipe(out) != 0) {
        return;
    }
    // The daemon ends with the test, even one that crashes.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    // The child arms the parent-death signal first, then rechecks the parent's pid, because a
    // parent that died before prctl would never send it.
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A failed fork is stored as 0, so the read loop is skipped and Stop never passes -1 to kill,
    // which would signal every process it may.
    if (pid_ < 0) {
        pid_ = 0;
    }
    ::close(out[1]);
    // The daemon prints its address once it listens.
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time up to the first newline. It gives up after 10 seconds of silence or
    // when the pipe closes, e.g. after execlp failed and the child exited.
    while (pid_ != 0 && ::poll(&ready, 1, 10000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(out[0]);
    if (pid_ != 0 && !line.empty()) {
        address_ = line;
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
    }
}

PrivateBus::~PrivateBus() {
    Stop();
}

void PrivateBus::Stop() {
    // waitpid reaps the daemon, and clearing pid_ makes a later Stop, such as the destructor's, do
    // nothing.
    if (pid_ != 0) {
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT);  // a paused daemon ends only once it goes on
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
}

// WUNTRACED makes waitpid return once the child has stopped, so the daemon is frozen when Pause
// returns.
void PrivateBus::Pause() {
    if (pid_ != 0) {
        ::kill(pid_, SIGSTOP);
        ::waitpid(pid_, nullptr, WUNTRACED);  // stopped once this returns
    }
}

void PrivateBus::Resume() {
    if (pid_ != 0) {
        ::kill(pid_, SIGCONT);
    }
}

}  // namespace tarnel::test
