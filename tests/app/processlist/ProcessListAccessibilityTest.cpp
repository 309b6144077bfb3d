// The process list as a screen reader reads it: through the accessibility bus, by another
// program, while the list's window serves it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/dataview.h>
#include <wx/frame.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/processlist/ProcessListView.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/support/wx/WaitUntil.h"

extern char** environ;

namespace tarnel {
namespace {

// Runs the table reader on this process and gives what it printed; the event loop keeps running
// meanwhile, since it is this process's windows that answer the reader.
std::string readTableOfThisProcess() {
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
    char* argv[] = {python, script, pid.data(), nullptr};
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

TEST(ProcessListAccessibility, AScreenReaderReadsTheHeadingsAndEveryRowInTheShownOrder) {
    ScriptedPlatform platform;
    platform.addProcess(31, "/usr/bin/zsh").memory.WorkingSetSize = 9'999;
    platform.addProcess(9, "/usr/bin/Notepad").memory.WorkingSetSize = 12'345'678;
    platform.addProcess(100, "/usr/bin/editor").io.ReadTransferCount = 1'048'576;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "process list");
    auto* list = new wxDataViewCtrl(frame, 1009, wxPoint(0, 0), wxSize(640, 300),
                                    wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
    auto view = std::make_unique<ProcessListView>(*list, platform);
    frame->Show();
    view->OnListUpdate(1);
    view->OnListColumnClick(kColumnName);

    EXPECT_EQ(readTableOfThisProcess(),
              "Name\tPID\tCPU\tMem.Usage\tPage.Usage\tIO.Read\tIO.Write\n"
              "editor\t100\t0\t0\t0\t1,048,576\t0\n"
              "Notepad\t9\t0\t12,345,678\t0\t0\t0\n"
              "zsh\t31\t0\t9,999\t0\t0\t0\n");

    view.reset();
    frame->Destroy();
}

}  // namespace
}  // namespace tarnel
