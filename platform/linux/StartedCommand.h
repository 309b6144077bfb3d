// A command started as this program's child and seen to its end. The program becomes a child
// subreaper first, so nothing the command starts leaves its tree: a process whose parent ends
// comes to this program, which reaps it as it ends.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/StopSignals.h"
#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

// The signal mask and actions as the program was given them, taken before it changes them for
// itself, so that a command gets them back.
struct GivenSignals {
    sigset_t mask;
    sigset_t defaults;  // the signals whose action was the default one

    static GivenSignals now();
};

// The program file a command's name leads to, looked up on the PATH as execvp looks (a name
// with a slash is a path), or why none: ENOENT when there is none, EACCES when one was found
// that may not be run.
struct ProgramLookup {
    std::string path;
    int error = 0;
};
ProgramLookup findProgram(std::string_view name);

// How the command ended, and the kernel's account of it.
struct CommandEnd {
    int status = 0;  // its exit code, or 128 + the number of the signal that ended it
    int signal = 0;  // that signal, else 0
    // getrusage(RUSAGE_CHILDREN): the command and every descendant reaped, in seconds.
    double userSeconds = 0;
    double systemSeconds = 0;
    bool othersRun = false;  // processes that it started still run
};

class StartedCommand {
  public:
    StartedCommand() = default;
    StartedCommand(const StartedCommand&) = delete;
    StartedCommand& operator=(const StartedCommand&) = delete;

    // Starts words[0], found on the PATH, with the words as its arguments, the environment,
    // descriptors and terminal of this program and the signals as given. 0, or the reason it
    // could not start (as errno).
    int start(const std::vector<std::string>& words, const GivenSignals& given);
    pid_t pid() const { return pid_; }

    // As signals.wait(-1, 0, deadlineMs), reaping the other processes that end meanwhile; Ready
    // as soon as the command has ended.
    StopSignals::Wake wait(StopSignals& signals, std::optional<std::int64_t> deadlineMs);
    // Waits for the command's end, then reaps it and every other process that has ended.
    CommandEnd finish(StopSignals& signals);

  private:
    void reapOthers();

    UniqueFd childSignals_;  // SIGCHLD
    pid_t pid_ = 0;
    bool ended_ = false;
};

}  // namespace tarnel::linux_platform
