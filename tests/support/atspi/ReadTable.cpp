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

#include "tests/support/wx/WaitUntil.h"

extern char** environ;

namespace tarnel::test {

std::string readTableOfThisProcess(int index) {
    std::string output = (std::filesystem::temp_directory_path() / "tarnel-atspi-XXXXXX").string();
    const int fd = mkstemp(output.data());
    if (fd < 0) {
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    std::string pid = std::to_string(getpid());
    char python[] = "/usr/bin/python3";
    char script[] = TARNEL_ATSPI_READER;
    std::string table = std::to_string(index);
    char* argv[] = {python, script, pid.data(), table.data(), nullptr};
    pid_t reader = -1;
    const bool started = posix_spawn(&reader, python, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    int status = -1;
    const bool ended =
        started && test::waitUntil([&] { return waitpid(reader, &status, WNOHANG) == reader; },
                                   std::chrono::seconds(60));
    if (started && !ended) {
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
    }
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    unlink(output.c_str());
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    return text.str();
}

}  // namespace tarnel::test
