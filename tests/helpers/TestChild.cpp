/*
 * Runs the test child program behind two close-on-exec pipes, one feeding its standard input and
 * one reading its standard output, and trades newline-ended lines with it. Every start variant
 * goes through launch: startWithPid asks clone3 for a chosen process identifier, and startCopy
 * first copies the program to a new path. ask keeps partial reads in pending_, so bytes past one
 * answer serve the next call. reap, which the destructor also runs, kills and waits for the
 * process once, guarded by reaped_.
 */
#include "tests/helpers/TestChild.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>

namespace tarnel::test {

namespace {

// Long enough for any answer on a loaded machine; it only keeps a broken child from hanging tests.
constexpr int kAnswerTimeoutMs = 60000;

// clone3 with set_tid asks for that one identifier for the new process; exit_signal SIGCHLD lets
// waitpid collect it like a forked child.
pid_t forkChild(std::optional<pid_t> wantedPid) {
    if (!wantedPid) {
        return fork();
    }
    clone_args args{};
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<std::uintptr_t>(&*wantedPid);
    args.set_tid_size = 1;
    return static_cast<pid_t>(syscall(SYS_clone3, &args, sizeof(args)));
}

}  // namespace

std::optional<TestChild> TestChild::start() {
    return launch(std::nullopt);
}

std::optional<TestChild> TestChild::startWithPid(pid_t pid) {
    return launch(pid);
}

std::optional<TestChild> TestChild::startCopy(const std::string& path) {
    std::error_code failed;
    std::filesystem::copy_file(TARNEL_TEST_CHILD_PATH, path, failed);
    if (failed) {
        return std::nullopt;
    }
    // owner_all replaces the copied mode, so the copy can be executed by its owner.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, failed);
    return failed ? std::nullopt : launch(std::nullopt, path.c_str());
}

std::optional<TestChild> TestChild::startAgain(const std::string& path) {
    return launch(std::nullopt, path.c_str());
}

const char* TestChild::programPath() {
    return TARNEL_TEST_CHILD_PATH;
}

std::optional<TestChild> TestChild::launch(std::optional<pid_t> wantedPid, const char* program) {
    // A child that died must make ask() fail, not end the test run.
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return std::nullopt;
    }
    const pid_t pid = forkChild(wantedPid);
    if (pid == 0) {
        // dup2 clears close-on-exec on standard input and output, so they survive execl while the
        // pipe ends close.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the child's ends here lets a later write fail with EPIPE, and a read see end of
    // file, once the child is gone.
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return std::nullopt;
    }
    return TestChild(pid, in[1], out[0]);
}

TestChild::TestChild(pid_t pid, int toChild, int fromChild)
    : pid_(pid), toChild_(toChild), fromChild_(fromChild) {}

// The moved-from object keeps -1 descriptors and reaped_ true, so its destructor kills and closes
// nothing.
TestChild::TestChild(TestChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      toChild_(std::exchange(other.toChild_, -1)),
      fromChild_(std::exchange(other.fromChild_, -1)),
      pending_(std::move(other.pending_)),
      reaped_(std::exchange(other.reaped_, true)) {}

TestChild::~TestChild() {
    if (pid_ > 0) {
        reap();
    }
    if (toChild_ >= 0) {
        close(toChild_);
    }
    if (fromChild_ >= 0) {
        close(fromChild_);
    }
}

std::string TestChild::ask(const std::string& command) {
    const std::string line = command + "\n";
    if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return "";
    }
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return answer;
        }
        pollfd p{fromChild_, POLLIN, 0};
        if (poll(&p, 1, kAnswerTimeoutMs) <= 0) {
            return "";
        }
        char chunk[256];
        const ssize_t n = read(fromChild_, chunk, sizeof(chunk));
        if (n <= 0) {
            return "";
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

int TestChild::reap() {
    if (reaped_) {
        return 0;
    }
    // SIGKILL comes first, so the wait cannot block on a child still waiting for commands; EINTR
    // restarts the wait.
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
}

bool TestChild::exitAsZombie() {
    const std::string line = "exit\n";
    if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return false;
    }
    siginfo_t info{};
    // WNOWAIT leaves the exited child unreaped, so it stays a zombie until reap collects it.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
}

}  // namespace tarnel::test
