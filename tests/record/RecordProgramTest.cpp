// `tarnel` itself, started with no display, no Wayland and no session bus, against real children.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"

extern char** environ;

namespace tarnel::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTitles =
    "No.\tDate/Time\tCPU[%]\tCPU@Kernel[%]\tCPU@User[%]\tCPU[S]\tCPU@Kernel[S]\tCPU@User[S]"
    "\tMemory Usage\tMemory Peak\tMemory Delta Usage\tMemory Delta Peak"
    "\tPageFile Usage\tPageFile Peak\tPageFile Delta Usage\tPageFile Delta Peak"
    "\tIO Read\tIO Write\tIO Other\tIO Delta Read\tIO Delta Write\tIO Delta Other"
    "\tPerf.CPU[%]\tPerf.CPU@Kernel[%]\tPerf.Disk Read [MB/s]\tPerf.Disk Wrire [MB/s]"
    "\tPerf.Disk Active [%]\tPerf.Physical Memory [MB]\tPerf.Page File [MB]"
    "\tPerf.PagesInput\tPerf.PagesOutput";

// Generous: the sanitized program starts slowly on a loaded machine.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds within = 60s) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A watch log split into its lines (each checked to end with "\r\n") and the data rows' cells.
struct Log {
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> rows;
    bool wellEnded = true;  // the text ends with "\r\n"

    explicit Log(const std::string& text) {
        wellEnded = text.ends_with("\r\n");
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                lines.push_back(text.substr(at));
                break;
            }
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        for (std::size_t i = 3; i < lines.size(); ++i) {
            std::vector<std::string> cells;
            std::istringstream in(lines[i]);
            for (std::string cell; std::getline(in, cell, '\t');) {
                cells.push_back(cell);
            }
            rows.push_back(cells);
        }
    }

    // Lines 1 to 3, and rows of 31 cells numbered 1, 2, 3, ...
    void expectWellFormed(const std::string& modulePath) const {
        EXPECT_TRUE(wellEnded);
        ASSERT_GE(lines.size(), 3U);
        EXPECT_EQ(lines[0], "Process\t" + modulePath);
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2], kTitles);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 31U) << lines[i + 3];
            EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        }
    }
};

std::int64_t number(const std::string& grouped) {
    std::string digits;
    for (char c : grouped) {
        if (c != ',') {
            digits += c;
        }
    }
    return std::stoll(digits);
}

// The program started as a user starts it, its output kept in files.
class Tarnel {
  public:
    Tarnel(const TempTree& dir, std::vector<std::string> args,
           std::optional<rlim_t> fileSizeLimit = std::nullopt)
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
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            if (fileSizeLimit) {
                const rlimit limit{*fileSizeLimit, *fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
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

    void signal(int sig) const { kill(pid_, sig); }
    // The exit status, or 128 + the signal that ended it.
    int exitStatus() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string out() const { return contents(out_); }
    std::string err() const { return contents(err_); }

  private:
    std::string out_;
    std::string err_;
    pid_t pid_ = 0;
};

class RecordProgram : public ::testing::Test {
  protected:
    std::size_t rowsIn(const std::string& path) const { return Log(contents(path)).rows.size(); }

    TempTree dir_;
    std::string log_ = dir_.path("watch.log");
};

TEST_F(RecordProgram, VersionAndHelpNeedNoDisplayAndThePlainWindowSaysItNeedsOne) {
    Tarnel version(dir_, {"--version"});
    EXPECT_EQ(version.exitStatus(), 0);
    EXPECT_EQ(version.out(), "Tarnel 1.07\n");

    Tarnel help(dir_, {"--help"});
    EXPECT_EQ(help.exitStatus(), 0);
    const std::string text = help.out();
    EXPECT_TRUE(text.starts_with("Tarnel watches")) << text;
    for (const char* option : {"Usage: tarnel", "tarnel record", "--pid PID", "--file PATH",
                               "--cycle MS", "--for DURATION", "--count N", "--out FILE", "--quiet",
                               "--help", "--version", "Exit status"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }

    Tarnel window(dir_, {});
    EXPECT_EQ(window.exitStatus(), 1);
    const std::string said = window.err();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("display"), std::string::npos) << said;
    EXPECT_NE(said.find("tarnel record"), std::string::npos) << said;
}

TEST_F(RecordProgram, BadArgumentsGiveOneLineAndTheUsageWithStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"record", "--pid", "1", "--colour"},
        {"record", "--cycle", "200"},
        {"record", "--pid", "1", "--file", "/bin/sh"},
        {"record", "--pid", "1", "--cycle", "fast"},
        {"record", "--pid", "1", "--count", "1O"},
        {"record", "--pid", "1", "--for", "-2s"},
        {"recrod"},
    };
    for (const auto& args : cases) {
        Tarnel run(dir_, args);
        EXPECT_EQ(run.exitStatus(), 2) << args.back();
        const std::string err = run.err();
        EXPECT_TRUE(err.starts_with("tarnel: ")) << err;
        EXPECT_EQ(err.find('\n'), err.find("\nUsage: tarnel\n")) << err;
        EXPECT_EQ(run.out(), "");
    }
}

TEST_F(RecordProgram, RefusesToStartBeforeTouchingAnExistingLog) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string gone = std::to_string(child->pid());
    child->reap();
    dir_.write("watch.log", "precious");

    Tarnel noProcess(dir_, {"record", "--pid", gone, "--out", log_});
    EXPECT_EQ(noProcess.exitStatus(), 1);
    EXPECT_NE(noProcess.err().find("process " + gone), std::string::npos) << noProcess.err();
    EXPECT_EQ(contents(log_), "precious");

    // Cut to fit, the path would name another file, searched for in vain.
    std::string tooLong;
    while (tooLong.size() < 4096) {
        tooLong += "/deep";
    }
    Tarnel longPath(dir_, {"record", "--file", tooLong, "--for", "2s", "--out", log_});
    EXPECT_EQ(longPath.exitStatus(), 1);
    EXPECT_NE(longPath.err().find("longer than the 4095 bytes"), std::string::npos)
        << longPath.err();
    EXPECT_EQ(contents(log_), "precious");

    const std::string nowhere = dir_.path("no-such-folder/watch.log");
    Tarnel noFolder(dir_, {"record", "--file", "/bin/true", "--out", nowhere});
    EXPECT_EQ(noFolder.exitStatus(), 1);
    EXPECT_NE(noFolder.err().find(nowhere), std::string::npos) << noFolder.err();
}

TEST_F(RecordProgram, ABusyChildForTwoSecondsAtATenthGivesAboutTwentyMovingRows) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    std::atomic<bool> done = false;
    std::thread busy([&] {
        while (!done) {
            child->ask("burn 50");
            child->ask("write 200000");
        }
    });
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--for",
                      "2", "--out", log_});
    const int status = run.exitStatus();
    done = true;
    busy.join();

    EXPECT_EQ(status, 0) << run.err();
    const Log log(contents(log_));
    log.expectWellFormed(TestChild::programPath());
    // About 20; a loaded machine may delay the first ticks.
    EXPECT_GE(log.rows.size(), 12U);
    EXPECT_LE(log.rows.size(), 20U);
    ASSERT_GE(log.rows.size(), 2U);
    EXPECT_GT(number(log.rows.back()[5]), number(log.rows.front()[5]));    // CPU[S]
    EXPECT_GT(number(log.rows.back()[20]), number(log.rows.front()[20]));  // IO Delta Write
    // A live line per row under its titles.
    const std::string out = run.out();
    EXPECT_TRUE(out.starts_with("    No.")) << out;
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')),
              log.rows.size() + 1);
}

TEST_F(RecordProgram, ASignalEndsTheRecordWithACompleteFile) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::optional<TestChild> child = TestChild::start();
        ASSERT_TRUE(child);
        const std::string log = dir_.path("watch-" + std::to_string(sig) + ".log");
        Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100",
                          "--quiet", "--out", log});
        EXPECT_TRUE(waitFor([&] { return rowsIn(log) >= 5; })) << sig;
        run.signal(sig);
        EXPECT_EQ(run.exitStatus(), 0) << sig;
        Log(contents(log)).expectWellFormed(TestChild::programPath());
        EXPECT_EQ(run.out(), "");
    }
}

TEST_F(RecordProgram, AFileTargetRestartedHalfwayGivesOneSeries) {
    const std::string program = dir_.path("watched-child");
    Tarnel run(dir_, {"record", "--file", program, "--cycle", "100", "--quiet", "--out", log_});

    std::optional<TestChild> first = TestChild::startCopy(program);
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= 1; }));
    ASSERT_EQ(first->ask("write 1000000"), "ok");
    // The write shows in its deltas before the program ends.
    ASSERT_TRUE(waitFor([&] {
        const Log log(contents(log_));
        return !log.rows.empty() && number(log.rows.back()[20]) >= 1000000;
    }));
    first->reap();
    const std::size_t before = rowsIn(log_);

    std::optional<TestChild> second = TestChild::startAgain(program);
    ASSERT_TRUE(second);
    EXPECT_TRUE(waitFor([&] { return rowsIn(log_) >= before + 3; }));
    run.signal(SIGTERM);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();

    const Log log(contents(log_));
    log.expectWellFormed(program);
    // The second program's deltas start again from its own first sample.
    ASSERT_GT(log.rows.size(), before);
    EXPECT_LT(number(log.rows.back()[20]), 1000000);
}

TEST_F(RecordProgram, APidRecordEndsWithItsProcess) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    Tarnel run(dir_,
               {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--out", log_});
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= 2; }));
    child->reap();
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_NE(run.err().find("ended"), std::string::npos) << run.err();
    Log(contents(log_)).expectWellFormed(TestChild::programPath());
}

TEST_F(RecordProgram, AWriteThatFailsPartWayEndsWithStatus1AndKeepsWholeRows) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    // Room for the header and a few rows: the file-size limit fails a write as a full disk does.
    Tarnel run(dir_,
               {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--out", log_},
               rlim_t{2000});
    EXPECT_EQ(run.exitStatus(), 1);
    const std::string err = run.err();
    EXPECT_NE(err.find(log_), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    const Log log(contents(log_));
    log.expectWellFormed(TestChild::programPath());
    EXPECT_GE(log.rows.size(), 1U);
}

}  // namespace
}  // namespace tarnel::test
