/*
 * Starts the test host program as a child with the bus address as its one argument. The child's
 * standard output is joined to a pipe whose read end the object keeps. The destructor ends and
 * reaps the child, then closes that end.
 */
#include "tests/app/tray/TestHostProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnel::test {

TestHostProcess::TestHostProcess(const std::string& program, const std::string& busAddress) {
    int out[2];
    if (::pipe(out) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(busAddress.c_str()),
                    nullptr};
    // A failed spawn leaves pid_ 0, yet reads_ still holds the read end, which then only reports
    // end of file because no process holds the write end.
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, args, environ) != 0) {
        pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    reads_ = out[0];
}

TestHostProcess::~TestHostProcess() {
    if (pid_ != 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (reads_ >= 0) {
        ::close(reads_);
    }
}

}  // namespace tarnel::test
