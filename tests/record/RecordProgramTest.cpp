// `tarnel` itself, started with no display, no Wayland and no session bus, against real children.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"
#include "tests/record/RunTarnel.h"

namespace tarnel::test {
namespace {

using namespace std::chrono_literals;

// Every log's third line holds these titles. There are 31 of them, tab-separated, and each data
// row must have one cell per title. Index 5 is CPU[S] and index 20 is IO Delta Write.
constexpr std::string_view kTitles =
    "No.\tDate/Time\tCPU[%]\tCPU@Kernel[%]\tCPU@User[%]\tCPU[S]\tCPU@Kernel[S]\tCPU@User[S]"
    "\tMemory Usage\tMemory Peak\tMemory Delta Usage\tMemory Delta Peak"
    "\tPageFile Usage\tPageFile Peak\tPageFile Delta Usage\tPageFile Delta Peak"
    "\tIO Read\tIO Write\tIO Other\tIO Delta Read\tIO Delta Write\tIO Delta Other"
    "\tPerf.CPU[%]\tPerf.CPU@Kernel[%]\tPerf.Disk Read [MB/s]\tPerf.Disk Wrire [MB/s]"
    "\tPerf.Disk Active [%]\tPerf.Physical Memory [MB]\tPerf.Page File [MB]"
    "\tPerf.PagesInput\tPerf.PagesOutput";

// A watch log split into its lines (each checked to end with "\r\n") and the data rows' cells.
struct Log {
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> rows;
    bool wellEnded = true;  // the text ends with "\r\n"

    // The text is split at each CRLF. A last piece without CRLF is still kept as a line, and
    // wellEnded records that it was missing. A text that ends in CRLF adds no empty last line.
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
        // Rows start at the fourth line, after the Process line, the blank line and the titles.
        for (std::size_t i = 3; i < lines.size(); ++i) {
            std::vector<std::string> cells;
            std::istringstream in(lines[i]);
            // getline with a tab drops an empty cell after a trailing tab, so "a\t" gives just
            // {a}. Such a row then fails the 31-cell check.
            for (std::string cell; std::getline(in, cell, '\t');) {
                cells.push_back(cell);
            }
            rows.push_back(cells);
        }
    }

    // Lines 1 to 3, and rows of 31 cells numbered 1, 2, 3, ...
    void expectWellFormed(const std::string& modulePath) const {
        // ASSERT stops at the first row whose width is wrong, before its number cell is compared.
        EXPECT_TRUE(wellEnded);
        ASSERT_GE(lines.size(), 3U);
        EXPECT_EQ(lines[0], "Process\t" + modulePath);
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2], kTitles);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 31U) << lines[i + 3];
            // The No. cells must count up from 1 with no gaps, so a lost or repeated row shows
            // here.
            EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        }
    }
};

// The thousands commas are dropped before parsing, so 1,000,000 gives 1000000. A cell with no
// digits makes stoll throw.
std::int64_t number(const std::string& grouped) {
    std::string digits;
    for (char c : grouped) {
        if (c != ',') {
            digits += c;
        }
    }
    return std::stoll(digits);
}

class RecordProgram : public ::testing::Test {
  protected:
    // Each call rereads and reparses the whole file, which is why it works as a polling condition.
    std::size_t rowsIn(const std::string& path) const { return Log(fileText(path)).rows.size(); }

    TempTree dir_;
    // log_ is initialised from dir_, which works because dir_ is declared first and so is built
    // first.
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
                               "-- COMMAND", "--help", "--version", "Exit status"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }

    // With no arguments, the plain window is asked for. Without a display, it must fail with
    // status 1 and a single line that names the display and points to tarnel record.
    Tarnel window(dir_, {});
    EXPECT_EQ(window.exitStatus(), 1);
    const std::string said = window.err();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("display"), std::string::npos) << said;
    EXPECT_NE(said.find("tarnel record"), std::string::npos) << said;
}

TEST_F(RecordProgram, BadArgumentsGiveOneLineAndTheUsageWithStatus2) {
    // Each case is malformed, so each must be refused as a usage error before anything is watched.
    const std::vector<std::vector<std::string>> cases = {
        {"record", "--pid", "1", "--colour"},          {"record", "--cycle", "200"},
        {"record", "--pid", "1", "--file", "/bin/sh"}, {"record", "--pid", "1", "--cycle", "fast"},
        {"record", "--pid", "1", "--count", "1O"},     {"record", "--pid", "1", "--for", "-2s"},
        {"record", "--pid", "1", "--for", "0.5"},      {"recrod"},
    };
    for (const auto& args : cases) {
        Tarnel run(dir_, args);
        EXPECT_EQ(run.exitStatus(), 2) << args.back();
        const std::string err = run.err();
        EXPECT_TRUE(err.starts_with("tarnel: ")) << err;
        // The first newline must be the one that starts the Usage line, so the error message
        // itself is exactly one line.
        EXPECT_EQ(err.find('\n'), err.find("\nUsage: tarnel\n")) << err;
        EXPECT_EQ(run.out(), "");
    }
}

TEST_F(RecordProgram, RefusesToStartBeforeTouchingAnExistingLog) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string gone = std::to_string(child->pid());
    // The child is reaped so that its pid names no running process.
    child->reap();
    dir_.write("watch.log", "precious");

    Tarnel noProcess(dir_, {"record", "--pid", gone, "--out", log_});
    EXPECT_EQ(noProcess.exitStatus(), 1);
    EXPECT_NE(noProcess.err().find("process " + gone), std::string::npos) << noProcess.err();
    EXPECT_EQ(fileText(log_), "precious");

    // Cut to fit, the path would name another file, searched for in vain.
    std::string tooLong;
    // Twenty-character steps of "/deep" give a 4100-byte path, just over the 4095-byte limit the
    // message names.
    while (tooLong.size() < 4096) {
        tooLong += "/deep";
    }
    Tarnel longPath(dir_, {"record", "--file", tooLong, "--for", "2s", "--out", log_});
    EXPECT_EQ(longPath.exitStatus(), 1);
    EXPECT_NE(longPath.err().find("longer than the 4095 bytes"), std::string::npos)
        << longPath.err();
    EXPECT_EQ(fileText(log_), "precious");

    // The log's folder does not exist, so opening the log must fail and the message must name the
    // path.
    const std::string nowhere = dir_.path("no-such-folder/watch.log");
    Tarnel noFolder(dir_, {"record", "--file", "/bin/true", "--out", nowhere});
    EXPECT_EQ(noFolder.exitStatus(), 1);
    EXPECT_NE(noFolder.err().find(nowhere), std::string::npos) << noFolder.err();
}

TEST_F(RecordProgram, ABusyChildForTwoSecondsAtATenthGivesAboutTwentyMovingRows) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    std::atomic<bool> done = false;
    // The busy thread alternates burning and writing, so both the CPU[S] and the IO Delta Write
    // columns should grow between the first and last rows.
    std::thread busy([&] {
        while (!done) {
            child->ask("burn 50");
            child->ask("write 200000");
        }
    });
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--for",
                      "2", "--out", log_});
    const int status = run.exitStatus();
    // done is only set after Tarnel has exited. The thread keeps the child busy for the whole
    // record.
    done = true;
    busy.join();

    EXPECT_EQ(status, 0) << run.err();
    const Log log(fileText(log_));
    log.expectWellFormed(TestChild::programPath());
    // About 20; a loaded machine may delay the first ticks.
    EXPECT_GE(log.rows.size(), 12U);
    EXPECT_LE(log.rows.size(), 20U);
    ASSERT_GE(log.rows.size(), 2U);
    EXPECT_GT(std::stod(log.rows.back()[5]), std::stod(log.rows.front()[5]));  // CPU[S]
    EXPECT_GT(number(log.rows.back()[20]), number(log.rows.front()[20]));      // IO Delta Write
    // A live line per row under its titles.
    const std::string out = run.out();
    EXPECT_TRUE(out.starts_with("    No.")) << out;
    // Standard output must hold one title line plus one live line per row in the log.
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')),
              log.rows.size() + 1);
}

TEST_F(RecordProgram, ASignalEndsTheRecordWithACompleteFile) {
    // Each stop signal gets its own child and log file, so one case cannot mix with another.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::optional<TestChild> child = TestChild::start();
        ASSERT_TRUE(child);
        const std::string log = dir_.path("watch-" + std::to_string(sig) + ".log");
        Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100",
                          "--quiet", "--out", log});
        EXPECT_TRUE(waitFor([&] { return rowsIn(log) >= 5; })) << sig;
        run.signal(sig);
        EXPECT_EQ(run.exitStatus(), 0) << sig;
        Log(fileText(log)).expectWellFormed(TestChild::programPath());
        EXPECT_EQ(run.out(), "");
    }
}

TEST_F(RecordProgram, AFileTargetRestartedHalfwayGivesOneSeries) {
    const std::string program = dir_.path("watched-child");
    std::filesystem::copy_file(TestChild::programPath(), program);
    Tarnel run(dir_, {"record", "--file", program, "--cycle", "100", "--quiet", "--out", log_});
    // Waiting for this message makes sure the record starts while no process from the file runs.
    EXPECT_TRUE(waitFor([&] {
        return run.err().find("waiting for a process") != std::string::npos;
    })) << run.err();

    std::optional<TestChild> first = TestChild::startAgain(program);
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= 1; }));
    // The child writes a million bytes, which must show in a delta before the child ends.
    ASSERT_EQ(first->ask("write 1000000"), "ok");
    // The write shows in its deltas before the program ends.
    ASSERT_TRUE(waitFor([&] {
        const Log log(fileText(log_));
        return !log.rows.empty() && number(log.rows.back()[20]) >= 1000000;
    }));
    first->reap();
    const std::size_t before = rowsIn(log_);

    std::optional<TestChild> second = TestChild::startAgain(program);
    ASSERT_TRUE(second);
    EXPECT_TRUE(waitFor([&] { return rowsIn(log_) >= before + 3; }));
    run.signal(SIGTERM);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();

    const Log log(fileText(log_));
    log.expectWellFormed(program);
    // The second program's deltas start again from its own first sample.
    ASSERT_GT(log.rows.size(), before);
    // If the second child's last IO Delta Write were measured against the first child's baseline,
    // it would be at least a million. A smaller value shows that its deltas start from its own
    // first sample.
    EXPECT_LT(number(log.rows.back()[20]), 1000000);
}

TEST_F(RecordProgram, APidRecordEndsWithItsProcess) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    Tarnel run(dir_,
               {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--out", log_});
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= 2; }));
    // Reaping the watched child ends it, and the record must then end by itself with status 0 and
    // say "ended".
    child->reap();
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_NE(run.err().find("ended"), std::string::npos) << run.err();
    Log(fileText(log_)).expectWellFormed(TestChild::programPath());
}

// A pipe the test writes into a command's standard input through; only the read end is passed on.
struct InputPipe {
    int read = -1;
    int write = -1;
    InputPipe() {
        int ends[2];
        // Both ends are close-on-exec, so neither leaks into another process by an exec unless it
        // is passed on deliberately.
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~InputPipe() {
        close(read);
        // closeWrite sets write to -1, so after an earlier closeWrite the destructor's close gets
        // -1 rather than a descriptor number that may have been reused.
        closeWrite();
    }
    void send(const std::string& text) const {
        ASSERT_EQ(::write(write, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeWrite() {
        // Closing the write end gives the reader end of file, which ends a command that reads its
        // input until it closes.
        close(write);
        write = -1;
    }
};

// The number a file holds, or 0 while it holds none.
pid_t pidIn(const std::string& path) {
    // strtol gives 0 for an empty or not-yet-written file, so a waitFor using this keeps polling
    // until a number is there.
    return static_cast<pid_t>(std::strtol(fileText(path).c_str(), nullptr, 10));
}

// The parent a process has now, or 0 when it is gone.
pid_t parentOf(pid_t pid) {
    const std::string status = fileText("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("\nPPid:");
    // The 6 skips the text "\nPPid:", and atoi skips the tab before the number.
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(status.c_str() + at + 6));
}

// A command runs with the output of Tarnel, which ends with it and takes its status as a shell
// gives it, also when the record ends sooner; one that cannot start says why, with a shell's
// status, and leaves the log as it was.
TEST_F(RecordProgram, ACommandsStatusIsTarnelsAndOneThatCannotStartSaysWhy) {
    // plain has no execute permission, and folder is a directory. Each must fail to start with
    // status 126.
    dir_.write("plain", "#!/bin/sh\n");
    dir_.makeDirectory("folder");
    // The log's Process line names the resolved /bin/sh, so the expected path is canonicalised the
    // same way.
    const std::string shell = std::filesystem::canonical("/bin/sh");
    const struct {
        std::vector<std::string> words;  // the options, then the command
        int status;
        std::string said;
        std::string out;
        // A rows value of 0 means the number of rows is not checked.
        std::size_t rows;
    } cases[] = {
        {{"--", "/bin/sh", "-c", "echo out; echo err >&2; sleep 0.3"},
         0,
         "exited with status 0",
         "out\n",
         0},
        {{"--count", "2", "--", "/bin/sh", "-c", "sleep 1; exit 7"},
         7,
         "exited with status 7",
         "",
         2},
        {{"--", "/bin/sh", "-c", "sleep 0.3; kill -KILL $$"}, 137, "was ended by signal 9", "", 0},
        {{"--", "no-such-command-here"}, 127, "command \"no-such-command-here\" not found", "", 0},
        {{"--", dir_.path("plain")}, 126, "Permission denied", "", 0},
        {{"--", dir_.path("folder")}, 126, "Permission denied", "", 0},
    };
    for (const auto& c : cases) {
        dir_.write("watch.log", "precious");
        std::vector<std::string> args = {"record", "--cycle", "100", "--quiet", "--out", log_};
        args.insert(args.end(), c.words.begin(), c.words.end());
        Tarnel run(dir_, args);
        EXPECT_EQ(run.exitStatus(), c.status) << c.words.back();
        const std::string err = run.err();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(run.out(), c.out);
        // A command that cannot start must give one line with the reason, and must leave the old
        // log untouched.
        if (c.status == 126 || c.status == 127) {
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
            EXPECT_EQ(fileText(log_), "precious");
            continue;
        }
        // When the command writes "err" to standard error, that line must come before Tarnel's own
        // lines.
        EXPECT_TRUE(err.starts_with(c.out.empty() ? "tarnel: " : "err\ntarnel: ")) << err;
        EXPECT_NE(err.find("the kernel's account of the command and its descendants: "),
                  std::string::npos)
            << err;
        const Log log(fileText(log_));
        log.expectWellFormed(shell);
        // In the --count 2 case, the record stops after two samples while the command runs on.
        // Tarnel still waits for the command and returns its status 7.
        if (c.rows > 0) {
            EXPECT_EQ(log.rows.size(), c.rows);
        }
    }
}

TEST_F(RecordProgram, ACommandsArgumentsReachItAsGiven) {
    // The words include shell metacharacters, an empty word, quotes and option-like words. Each
    // must reach printf unchanged and must not be read as one of Tarnel's options.
    const std::vector<std::string> words = {"a b",        "  two  spaces ", "$HOME",  "*",
                                            "; rm -rf x", "\"q\" 'r'",      "",       "\\n",
                                            "`id`",       "|&<>",           "--help", "--pid"};
    // printf repeats its format for each extra argument, so each word comes out as its own
    // bracketed line, and the empty word as [].
    std::vector<std::string> args = {"record", "--cycle", "100",   "--quiet",
                                     "--",     "printf",  "[%s]\n"};
    std::string expected;
    for (const std::string& word : words) {
        args.push_back(word);
        expected += "[" + word + "]\n";
    }
    Tarnel run(dir_, args);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    EXPECT_EQ(run.out(), expected);
}

// The command gets the signal mask and actions Tarnel was given, and none of its descriptors.
TEST_F(RecordProgram, ACommandGetsNoneOfTarnelsDescriptorsAndSignalSettings) {
    // Read by grep: a shell sets its own mask as it starts.
    Tarnel signals(dir_, {"record", "--cycle", "100", "--quiet", "--out", log_, "--", "grep", "-E",
                          "^Sig(Blk|Ign)", "/proc/self/status"});
    EXPECT_EQ(signals.exitStatus(), 0) << signals.err();
    const std::string settings = signals.out();
    const std::string own = fileText("/proc/self/status");
    for (const char* field : {"\nSigBlk:", "\nSigIgn:"}) {
        const std::size_t at = own.find(field);
        ASSERT_NE(at, std::string::npos);
        // The line is cut from after the leading newline through its own newline, so a match must
        // cover the whole value and not just a prefix of it.
        const std::string line = own.substr(at + 1, own.find('\n', at + 1) - at);
        EXPECT_NE(settings.find(line), std::string::npos) << line << " in " << settings;
    }

    Tarnel descriptors(dir_, {"record", "--cycle", "100", "--quiet", "--out", log_, "--", "/bin/sh",
                              "-c", "for f in /proc/$$/fd/*; do readlink $f; done; true"});
    EXPECT_EQ(descriptors.exitStatus(), 0) << descriptors.err();
    const std::string open = descriptors.out();
    for (const char* internal : {"watch.log", "signalfd", "pidfd", "/proc/"}) {
        EXPECT_EQ(open.find(internal), std::string::npos) << internal << " in " << open;
    }
}

// A stop signal is passed on to the command and the record goes on until the command ends.
TEST_F(RecordProgram, AStopSignalGoesToTheCommandAndTheRecordEndsWithIt) {
    const struct {
        // When the script traps SIGTERM, it prints and exits with 5. In the other cases sleep is
        // exec'd, so it dies of the signal and the status is 128 plus the signal number.
        int sig;
        std::string script;
        int status;
        std::string out;
    } cases[] = {
        {SIGTERM, "trap 'echo caught; exit 5' TERM; while :; do sleep 0.1; done", 5, "caught\n"},
        {SIGINT, "exec sleep 60", 128 + SIGINT, ""},
        {SIGHUP, "exec sleep 60", 128 + SIGHUP, ""},
    };
    for (const auto& c : cases) {
        const std::string log = dir_.path("watch-" + std::to_string(c.sig) + ".log");
        Tarnel run(dir_, {"record", "--cycle", "100", "--quiet", "--out", log, "--", "/bin/sh",
                          "-c", c.script});
        EXPECT_TRUE(waitFor([&] { return rowsIn(log) >= 3; })) << c.sig;
        run.signal(c.sig);
        // exitStatusWithin gives the command time to react to the forwarded signal before the
        // status is taken.
        EXPECT_EQ(run.exitStatusWithin(20s), c.status) << c.sig << ": " << run.err();
        EXPECT_EQ(run.out(), c.out);
        Log(fileText(log)).expectWellFormed(std::filesystem::canonical("/bin/sh"));
    }
}

// Ctrl+C on the terminal signals the whole foreground group, the command included: Tarnel passes
// on no second one, and records until the command ends.
TEST_F(RecordProgram, CtrlCOnTheTerminalReachesTheCommandOnce) {
    // Counts every SIGINT it takes for two seconds after the first.
    const std::string counter =
        "import signal, time\n"
        "taken = []\n"
        "signal.signal(signal.SIGINT, lambda s, f: taken.append(s))\n"
        "print('ready', flush=True)\n"
        "while not taken: time.sleep(0.01)\n"
        "time.sleep(2)\n"
        "print('taken', len(taken), flush=True)\n";
    const std::string program = TARNEL_PROGRAM_PATH;
    int terminal = -1;
    // forkpty runs Tarnel in a new session with the pty as its controlling terminal, which puts
    // Tarnel and its command in the foreground process group.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), "record", "--cycle", "100", "--quiet", "--",
              "/usr/bin/python3", "-c", counter.c_str(), nullptr);
        _exit(127);
    }
    std::string said;
    // It waits up to 20 s for output. It returns false on a timeout, on end of file, or on an
    // error once the terminal side has closed.
    const auto readTerminal = [&] {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 20000) != 1) {
            return false;
        }
        char buffer[512];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n > 0) {
            said.append(buffer, static_cast<std::size_t>(n));
        }
        return n > 0;
    };
    // Waiting for "ready" makes sure the Python handler is installed before Ctrl+C is sent.
    while (said.find("ready") == std::string::npos && readTerminal()) {
    }
    // Writing Ctrl+C to the master side makes the terminal send SIGINT to the whole foreground
    // group.
    ASSERT_EQ(write(terminal, "\x03", 1), 1);
    // Output is read until the terminal closes, which happens once Tarnel and the command have
    // ended.
    while (readTerminal()) {
    }
    kill(pid, SIGKILL);  // only if it hangs: it has ended when the terminal closes
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(terminal);
    // "taken 1" means the command received exactly one SIGINT in the two seconds after the first.
    EXPECT_NE(said.find("taken 1"), std::string::npos) << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("exited with status 0"), std::string::npos) << said;
}

// A process whose parent ends comes to Tarnel, which reaps it when it ends; one that outlives the
// command is left running, and the record ends with the command.
TEST_F(RecordProgram, OrphansComeToTarnelWhichReapsThemAndTheRecordEndsWithTheCommand) {
    InputPipe input;
    // The inner shell starts sleep 1 and sleep 60 in the background, writes their pids, and exits,
    // which orphans both. The outer shell then execs cat, which runs until its input is closed.
    const std::string script = "sh -c 'sleep 1 & echo $! > " + dir_.path("short") +
                               "; sleep 60 & echo $! > " + dir_.path("long") + "'; exec cat";
    Tarnel run(dir_, {"record", "--cycle", "100", "--quiet", "--", "/bin/sh", "-c", script},
               Setting::readingFrom(input.read));
    pid_t shortLived = 0;
    pid_t longLived = 0;
    ASSERT_TRUE(waitFor([&] {
        shortLived = pidIn(dir_.path("short"));
        longLived = pidIn(dir_.path("long"));
        return shortLived > 0 && longLived > 0;
    }));
    // An orphan whose parent is now Tarnel has been reparented to Tarnel rather than to init.
    EXPECT_TRUE(waitFor([&] { return parentOf(shortLived) == run.pid(); }));
    EXPECT_EQ(parentOf(longLived), run.pid());
    // Reaped: not even a zombie is left of it.
    EXPECT_TRUE(waitFor(
        [&] { return !std::filesystem::exists("/proc/" + std::to_string(shortLived)); }, 20s));

    // Closing the write end gives cat end of file, so the command ends while sleep 60 is still
    // running.
    input.closeWrite();
    EXPECT_EQ(run.exitStatusWithin(20s), 0) << run.err();
    EXPECT_NE(run.err().find("processes that the command started still run"), std::string::npos)
        << run.err();
    // A kill that succeeds shows the long sleeper was left running, and also removes it.
    EXPECT_EQ(kill(longLived, SIGKILL), 0);
}

// The command's processor seconds in the record are the kernel's.
TEST_F(RecordProgram, TheKernelsAccountOfACommandAgreesWithItsRecord) {
    InputPipe input;
    Tarnel run(
        dir_,
        {"record", "--cycle", "100", "--quiet", "--out", log_, "--", TestChild::programPath()},
        Setting::readingFrom(input.read));
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= 1; }));
    // The child burns about 1.5 s of processor time. Its reply on standard output marks the end of
    // the burn.
    input.send("burn 1500\n");
    ASSERT_TRUE(waitFor([&] { return !run.out().empty(); }));
    const std::size_t burnt = rowsIn(log_);
    // Two more rows after the burn make sure the last row's CPU[S] includes all of it.
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= burnt + 2; }));
    input.closeWrite();
    EXPECT_EQ(run.exitStatusWithin(20s), 0) << run.err();

    const std::optional<double> kernel = kernelAccountSeconds(run.err());
    ASSERT_TRUE(kernel) << run.err();
    const Log log(fileText(log_));
    log.expectWellFormed(TestChild::programPath());
    const double recorded = std::stod(log.rows.back()[5]);  // CPU[S] since the baseline
    EXPECT_GE(recorded, 1.4);
    // The kernel's figure and the log's figure must agree within 3 percent: a recorded 1.5 s
    // allows a difference of 0.045 s.
    EXPECT_NEAR(*kernel, recorded, 0.03 * recorded) << run.err();
}

TEST_F(RecordProgram, AWriteThatFailsPartWayEndsWithStatus1AndKeepsWholeRows) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    // Room for the header and a few rows: the file-size limit fails a write as a full disk does.
    Tarnel run(dir_,
               {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--out", log_},
               Setting::limited(2000));
    // Status 1 must come from the failed write alone, because the child is still running.
    EXPECT_EQ(run.exitStatus(), 1);
    const std::string err = run.err();
    EXPECT_NE(err.find(log_), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    const Log log(fileText(log_));
    // Even though a write failed part way, the log must end in CRLF with whole 31-cell rows.
    log.expectWellFormed(TestChild::programPath());
    EXPECT_GE(log.rows.size(), 1U);
}

// The baseline at the start, sample n n cycles later, a sample due at the end still taken.
TEST_F(RecordProgram, ADurationOfDAtACycleOfCGivesDOverCSamples) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "500", "--for",
                      "1", "--out", log_});
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    const Log log(fileText(log_));
    log.expectWellFormed(TestChild::programPath());
    // A 1 s duration with a 500 ms cycle gives 1000 / 500 = 2 rows. The baseline at the start is
    // not a row.
    EXPECT_EQ(log.rows.size(), 2U);
}

TEST_F(RecordProgram, AFileNamedInAnotherCaseIsAnotherProgram) {
    const std::string lower = dir_.path("prog");
    const std::string upper = dir_.path("PROG");
    std::optional<TestChild> running = TestChild::startCopy(lower);
    ASSERT_TRUE(running);
    // The upper-case copy is made after the lower-case one is started, so no process ever runs
    // from it.
    std::filesystem::copy_file(lower, upper);
    Tarnel run(dir_, {"record", "--file", upper, "--cycle", "100", "--for", "1", "--quiet", "--out",
                      log_});
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    EXPECT_NE(run.err().find("waiting for a process started from \"" + upper + "\""),
              std::string::npos)
        << run.err();
    const Log log(fileText(log_));
    log.expectWellFormed(upper);
    // Linux file names are case-sensitive, so PROG matches no process and the log gets only its
    // header lines.
    EXPECT_EQ(log.rows.size(), 0U);
}

// A record that could never take a sample says why; the old log stays until a first sample.
TEST_F(RecordProgram, AFileTargetThatCanNeverBeFoundSaysWhy) {
    dir_.write("script", "#!/bin/sh\nsleep 60\n");
    // owner_all gives the owner read, write and execute on the script, so it could be run.
    std::filesystem::permissions(dir_.path("script"), std::filesystem::perms::owner_all);
    const std::string removed = dir_.path("removed");
    std::optional<TestChild> orphan = TestChild::startCopy(removed);
    ASSERT_TRUE(orphan);
    // The reply shows the child is running from the file before the file is removed.
    ASSERT_EQ(orphan->ask("write 1"), "ok");  // it runs the file before the file goes
    std::filesystem::remove(removed);
    const std::string orphanPid = std::to_string(orphan->pid());
    dir_.makeDirectory("folder");
    const struct {
        std::string path;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {dir_.path("no-such-program"), 1, {"no-such-program\": File Not Found."}},
        {removed, 1, {"File Not Found.", "Process " + orphanPid, "--pid " + orphanPid}},
        {dir_.path("folder"), 1, {"is a folder"}},
        {"/dev/null", 1, {"\"/dev/null\" is no regular file"}},
        {dir_.path("script"), 0, {"is a script", "interpreter \"/bin/sh\"", "waiting for"}},
    };
    for (const auto& c : cases) {
        dir_.write("watch.log", "precious");
        Tarnel run(dir_, {"record", "--file", c.path, "--cycle", "100", "--for", "0.5", "--quiet",
                          "--out", log_});
        EXPECT_EQ(run.exitStatus(), c.status) << c.path;
        const std::string err = run.err();
        for (const std::string& text : c.said) {
            EXPECT_NE(err.find(text), std::string::npos) << text << " in " << err;
        }
        // Whether the record fails or ends after its wait, no sample was taken, so the old log
        // must still be there.
        EXPECT_EQ(fileText(log_), "precious") << c.path;
    }
}

// A pipe whose reader reads nothing, filled to the brim.
struct FullPipe {
    int read = -1;
    int write = -1;
    // For a FIFO, the read end is opened first. A non-blocking write-only open of a FIFO with no
    // reader fails.
    explicit FullPipe(const std::string& fifo = {}) {
        if (fifo.empty()) {
            int ends[2];
            if (pipe2(ends, O_NONBLOCK) == 0) {
                read = ends[0];
                write = ends[1];
            }
        } else {
            read = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            write = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        }
        const std::string block(4096, 'x');
        // 4096-byte writes go on until less than a block fits, and then single bytes fill the pipe
        // until a write fails, so not one byte fits.
        while (::write(write, block.data(), block.size()) > 0) {
        }
        const std::string byte(1, 'x');
        while (::write(write, byte.data(), 1) > 0) {
        }
        // F_SETFL ignores the access mode and clears O_NONBLOCK, so whoever writes through this
        // end blocks.
        fcntl(write, F_SETFL, O_WRONLY);  // as a shell hands it over
    }
    ~FullPipe() {
        close(read);
        close(write);
    }
};

// A FIFO without a reader, a full FIFO and a full standard output: each wait ends on a stop
// signal, and the samples taken before it are in the file.
TEST_F(RecordProgram, EveryWaitEndsOnAStopSignal) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string pid = std::to_string(child->pid());
    const std::string fifo = dir_.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    Tarnel noReader(dir_, {"record", "--pid", pid, "--cycle", "100", "--quiet", "--out", fifo});
    // A FIFO with no reader makes opening the log wait, and Tarnel says it is waiting for a
    // reader.
    EXPECT_TRUE(waitFor([&] { return noReader.err().find("reader") != std::string::npos; }));
    noReader.signal(SIGINT);
    EXPECT_EQ(noReader.exitStatusWithin(20s), 0) << noReader.err();

    {
        // This scope's FullPipe holds a reader that never reads. It is destroyed before the last
        // case starts.
        const FullPipe full(fifo);
        Tarnel fullFifo(dir_, {"record", "--pid", pid, "--cycle", "100", "--quiet", "--out", fifo});
        ASSERT_TRUE(waitFor([&] { return fullFifo.waitsToWrite(); }));
        fullFifo.signal(SIGTERM);
        EXPECT_EQ(fullFifo.exitStatusWithin(20s), 0) << fullFifo.err();
    }

    const FullPipe full;
    // Without --quiet, Tarnel writes live lines to this full standard output. One row reaches the
    // log, and then the record waits on the output.
    Tarnel fullOutput(dir_, {"record", "--pid", pid, "--cycle", "100", "--out", log_},
                      Setting::writingTo(full.write));
    EXPECT_TRUE(waitFor([&] { return rowsIn(log_) >= 1; }));
    fullOutput.signal(SIGHUP);
    EXPECT_EQ(fullOutput.exitStatusWithin(20s), 0) << fullOutput.err();
    const Log log(fileText(log_));
    log.expectWellFormed(TestChild::programPath());
    EXPECT_EQ(log.rows.size(), 1U);
}

TEST_F(RecordProgram, ASecondRecordToTheSameFileIsRefusedAndTheFirstGoesOn) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string pid = std::to_string(child->pid());
    const std::string link = dir_.path("link.log");
    Tarnel first(dir_, {"record", "--pid", pid, "--cycle", "100", "--quiet", "--out", log_});
    ASSERT_TRUE(waitFor([&] { return rowsIn(log_) >= 2; }));
    // The hard link is another name for the same file, and it must be refused too.
    ASSERT_EQ(::link(log_.c_str(), link.c_str()), 0);

    for (const std::string& out : {log_, link}) {
        Tarnel second(dir_, {"record", "--pid", pid, "--cycle", "100", "--for", "1", "--quiet",
                             "--out", out});
        EXPECT_EQ(second.exitStatus(), 1) << out;
        EXPECT_NE(second.err().find("another record is writing to it"), std::string::npos)
            << second.err();
    }
    // The first record keeps adding rows after both refusals.
    const std::size_t before = rowsIn(log_);
    EXPECT_TRUE(waitFor([&] { return rowsIn(log_) >= before + 2; }));
    first.signal(SIGTERM);
    EXPECT_EQ(first.exitStatus(), 0);
    Log(fileText(log_)).expectWellFormed(TestChild::programPath());
}

// Written in place as a redirection writes: owner, mode and links stay; names, folders and
// files that the user may write are written; what the user may not is refused for its reason.
TEST_F(RecordProgram, AnExistingFileIsWrittenInPlace) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string pid = std::to_string(child->pid());
    // kOther is a user id other than the test's own. chown to it, and running as it, need root
    // privileges.
    constexpr uid_t kOther = 65534;

    const std::string link = dir_.path("link.log");
    dir_.write("watch.log", "old contents");
    ASSERT_EQ(chown(log_.c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod(log_.c_str(), 0604), 0);
    ASSERT_EQ(::link(log_.c_str(), link.c_str()), 0);
    const std::string longName = dir_.path(std::string(245, 'n'));
    // The outputs are the owned and hard-linked log, a 245-byte name, and a file under /proc. Each
    // must be written as it stands.
    for (const std::string& out : {log_, longName, std::string("/proc/self/comm")}) {
        Tarnel run(dir_, {"record", "--pid", pid, "--cycle", "100", "--count", "2", "--quiet",
                          "--out", out});
        EXPECT_EQ(run.exitStatus(), 0) << out << ": " << run.err();
        EXPECT_EQ(run.err(), "");
    }
    // Same owner, same mode, two links, and the same text through both names show the log was
    // written in place and not replaced by a new file.
    struct stat info {};
    ASSERT_EQ(stat(log_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOther);
    EXPECT_EQ(info.st_mode & 07777, 0604U);
    EXPECT_EQ(info.st_nlink, 2U);
    EXPECT_EQ(fileText(link), fileText(log_));
    const Log log(fileText(log_));
    log.expectWellFormed(TestChild::programPath());
    EXPECT_EQ(log.rows.size(), 2U);
    EXPECT_EQ(Log(fileText(longName)).rows.size(), 2U);

    // Another user, in a folder of root's: its own file is written, root's is refused.
    ASSERT_EQ(chmod(dir_.root().c_str(), 0755), 0);
    const std::string program = dir_.path("program");
    // A copy of /bin/true exits at once, so the record finds no process to sample, and the log
    // ends up with its header lines and no rows.
    std::filesystem::copy_file("/bin/true", program);
    const std::string own = dir_.path("own.log");
    const std::string roots = dir_.path("roots.log");
    dir_.write("own.log", "");
    ASSERT_EQ(chown(own.c_str(), kOther, kOther), 0);
    dir_.write("roots.log", "root's");
    ASSERT_EQ(chmod(roots.c_str(), 0644), 0);
    Tarnel written(dir_, {"record", "--file", program, "--for", "1", "--quiet", "--out", own},
                   Setting::runAs(kOther));
    EXPECT_EQ(written.exitStatus(), 0) << written.err();
    Log(fileText(own)).expectWellFormed(program);
    Tarnel refused(dir_, {"record", "--file", program, "--for", "1", "--quiet", "--out", roots},
                   Setting::runAs(kOther));
    EXPECT_EQ(refused.exitStatus(), 1);
    EXPECT_NE(refused.err().find("Cannot open \"" + roots + "\" for writing: Permission denied"),
              std::string::npos)
        << refused.err();
    // The refused record must leave root's file as it was.
    EXPECT_EQ(fileText(roots), "root's");
}

}  // namespace
}  // namespace tarnel::test
