// `tarnel` started as a user starts it, with no display, no Wayland and no session bus, for the
// tests of the record against real children.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"

extern char** environ;

namespace tarnel::test {

using namespace std::chrono_literals;

// Generous: the sanitized program starts slowly on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds within = 60s) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// How the program is started, beyond its arguments.
struct Setting {
    std::optional<rlim_t> fileSizeLimit;
    int standardOutput = -1;  // else a file of the test's
    int standardInput = -1;   // else the test's own
    std::optional<uid_t> user;

    static Setting limited(rlim_t bytes) {
        Setting s;
        s.fileSizeLimit = bytes;
        return s;
    }
    static Setting writingTo(int fd) {
        Setting s;
        s.standardOutput = fd;
        return s;
    }
    static Setting readingFrom(int fd) {
        Setting s;
        s.standardInput = fd;
        return s;
    }
    static Setting runAs(uid_t user) {
        Setting s;
        s.user = user;
        return s;
    }
};

// The program started as a user starts it, its output kept in files.
class Tarnel {
  public:
    Tarnel(const TempTree& dir, std::vector<std::string> args, Setting setting = {})
        : out_(dir.path("stdout")), err_(dir.path("stderr")) {
        std::vector<std::string> variables;
        for (char** v = environ; *v != nullptr; ++v) {
            const std::string_view s(*v);
            if (!s.starts_with("DISPLAY=") && !s.starts_with("WAYLAND_DISPLAY=") &&
                !s.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
                variables.emplace_back(s);
            }
        }
        args.insert(args.begin(), TARNEL_PROGRAM_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& v : variables) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(setting.standardOutput >= 0 ? setting.standardOutput : out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            if (setting.standardInput >= 0) {
                dup2(setting.standardInput, STDIN_FILENO);
            }
            if (setting.fileSizeLimit) {
                const rlimit limit{*setting.fileSizeLimit, *setting.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (setting.user && (setgid(*setting.user) != 0 || setuid(*setting.user) != 0)) {
                _exit(126);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    Tarnel(const Tarnel&) = delete;
    Tarnel& operator=(const Tarnel&) = delete;
    ~Tarnel() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    void signal(int sig) const { kill(pid_, sig); }
    // The exit status, or 128 + the signal that ended it.
    int exitStatus() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The exit status if the program ends within the time, else nullopt (and it is killed).
    std::optional<int> exitStatusWithin(std::chrono::milliseconds within) {
        int status = 0;
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, within)) {
            return std::nullopt;
        }
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string out() const { return fileText(out_); }
    std::string err() const { return fileText(err_); }
    // Whether it waits in ppoll on a descriptor beside its stop signals' (two of them), as a
    // write to a full pipe does; its sleep between samples polls the signals' alone.
    bool waitsToWrite() const {
        std::istringstream call(fileText("/proc/" + std::to_string(pid_) + "/syscall"));
        std::string number, fds, count;
        call >> number >> fds >> count;
        return number == std::to_string(SYS_ppoll) && count == "0x2";
    }

  private:
    std::string out_;
    std::string err_;
    pid_t pid_ = 0;
};

// The kernel's account that the end of a recorded command prints: its user and system seconds
// together; nullopt when err holds none.
inline std::optional<double> kernelAccountSeconds(const std::string& err) {
    const std::string account = "the kernel's account of the command and its descendants: ";
    const std::size_t at = err.find(account);
    double user = 0;
    double system = 0;
    if (at == std::string::npos || std::sscanf(err.c_str() + at + account.size(),
                                               "%lf s user, %lf s system", &user, &system) != 2) {
        return std::nullopt;
    }
    return user + system;
}

}  // namespace tarnel::test
