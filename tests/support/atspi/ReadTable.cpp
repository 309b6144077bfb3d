/*
 * Runs a python reader script, passing it this process's id and then any extra arguments, with its
 * standard output sent to a fresh temporary file. It waits up to a minute, kills and reaps a
 * reader that hangs, then reads the file back and deletes it. The test fails unless the script
 * exited with 0. readTableOfThisProcess runs the table reader with the table's index as its one
 * extra argument.
 */
#include "tests/support/atspi/ReadTable.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/wx/WaitUntil.h"

extern char** environ;

namespace tarnel::test {

std::string runReaderOnThisProcess(const std::string& script,
                                   const std::vector<std::string>& args) {
    std::string output = (std::filesystem::temp_directory_path() / "tarnel-atspi-XXXXXX").string();
    // mkstemp fills in the trailing XXXXXX in place and opens the file, so output then holds the
    // real name to read back and unlink.
    const int fd = mkstemp(output.data());
    if (fd < 0) {
        // With no file there is nowhere to collect output, so this returns empty without recording
        // a test failure.
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    std::vector<std::string> words = {"/usr/bin/python3", script, std::to_string(getpid())};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t reader = -1;
    const bool started =
        posix_spawn(&reader, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The child holds its own copy of the descriptor as standard output, so the parent's copy can
    // be closed once the spawn is done.
    close(fd);
    int status = -1;
    const bool ended =
        started && test::waitUntil([&] { return waitpid(reader, &status, WNOHANG) == reader; },
                                   std::chrono::seconds(60));
    // A hung reader is killed and reaped so no child outlives the test; ended stays false, so the
    // expectation below fails.
    if (started && !ended) {
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
    }
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    unlink(output.c_str());
    // status stays -1 unless the reader was reaped, and ended guards the check; what the script
    // printed goes into the failure message.
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    return text.str();
}

std::string readTableOfThisProcess(int index) {
    return runReaderOnThisProcess(TARNEL_ATSPI_READER, {std::to_string(index)});
}

}  // namespace tarnel::test
