// The program as a user starts it: its settings file read at start-up and written at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/uiaction.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/main/TopLevelWindows.h"
#include "tests/app/tray/PrivateBus.h"
#include "tests/app/tray/TestWatcher.h"
#include "tests/app/tray/TrayWindows.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/SavedLog.h"
#include "tests/support/wx/WaitUntil.h"

extern char** environ;

namespace tarnel::test {
namespace {

class TarnelProgram : public ::testing::Test {
  protected:
    ~TarnelProgram() override {
        if (pid_ != 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the program with its settings folder below the test's own and the given words,
    // and waits for its window of that title.
    std::optional<TopLevelWindow> start(std::vector<std::string> words = {},
                                        const std::string& title = "Tarnel") {
        std::vector<std::string> variables;
        for (char** v = environ; *v != nullptr; ++v) {
            if (std::strncmp(*v, "XDG_CONFIG_HOME=", 16) != 0) {
                variables.emplace_back(*v);
            }
        }
        variables.push_back("XDG_CONFIG_HOME=" + folder_.root());
        std::vector<char*> envp;
        for (std::string& v : variables) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        std::vector<char*> argv = {const_cast<char*>(TARNEL_PROGRAM_PATH)};
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        ::posix_spawn_file_actions_init(&files);
        ::posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorPath().c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned =
            ::posix_spawn(&pid_, TARNEL_PROGRAM_PATH, &files, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            pid_ = 0;
            return std::nullopt;
        }
        std::optional<TopLevelWindow> window;
        // A program built with the sanitizers, starting beside other tests, can take longer
        // than a window of this process takes to appear.
        if (!waitUntil([&] { return (window = TopLevelWindow::find(title)).has_value(); },
                       std::chrono::seconds(40))) {
            ADD_FAILURE() << "no window: " << programState();
        }
        return window;
    }

    // What the program is doing, and what the display shows, for a failure's message.
    std::string programState() {
        std::string state;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            state = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                      : "killed by signal " + std::to_string(WTERMSIG(status));
        } else {
            const std::string proc = "/proc/" + std::to_string(pid_) + "/";
            state = "running, in " + test::fileText(proc + "wchan") + ", system call " +
                    test::fileText(proc + "syscall");
        }
        return state + "\ndisplay: " + TopLevelWindow::describeAll() + "\nstandard error:\n" +
               errors();
    }

    // The exit status once the program has ended; nullopt while it still runs after `within`.
    std::optional<int> waitForExit(std::chrono::milliseconds within = std::chrono::seconds(20)) {
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, within)) {
            return std::nullopt;
        }
        pid_ = 0;
        return status;
    }

    std::string settingsFile() const {
        return test::fileText(folder_.path("Orvane/Tarnel/Tarnel.ini"));
    }
    // What the program wrote to its standard error.
    std::string errors() const { return test::fileText(errorPath()); }
    std::string errorPath() const { return folder_.path("stderr"); }

    TempTree folder_;
    pid_t pid_ = 0;
};

TEST_F(TarnelProgram, FirstRunOpensAtTheTopLeftAndLeavesAllSixSettings) {
    const auto window = start();
    ASSERT_TRUE(window);
    FrameRect frame;
    EXPECT_TRUE(waitUntil([&] { return (frame = window->frame()).x == 0 && frame.y == 0; }))
        << frame;
    // The locale is chosen before the toolkit starts, so GTK has nothing to warn about.
    EXPECT_EQ(errors().find("Gtk-"), std::string::npos) << errors();
    // Nothing is drawn through OpenGL, so its driver is never loaded.
    const std::string maps = test::fileText("/proc/" + std::to_string(pid_) + "/maps");
    ASSERT_NE(maps.find("libgtk-3"), std::string::npos);
    EXPECT_EQ(maps.find("libGL"), std::string::npos);

    window->close();
    EXPECT_EQ(waitForExit(), std::optional(0));
    EXPECT_EQ(settingsFile(),
              "[Window]\r\nPOSX=0\r\nPOSY=0\r\nSIZEX=" + std::to_string(frame.width) +
                  "\r\nSIZEY=" + std::to_string(frame.height) + "\r\nTRAYICON=1\r\nTREE=0\r\n");
}

// The settings of an earlier version, without TREE, which is added.
TEST_F(TarnelProgram, OpensAtTheSavedPlaceAndSavesAPlaceOffTheScreenAsZero) {
    folder_.write("Orvane/Tarnel/Tarnel.ini", "[Window]\r\nPOSX=40\r\nPOSY=30\r\nTRAYICON=0\r\n");
    const auto window = start();
    ASSERT_TRUE(window);
    FrameRect frame;
    EXPECT_TRUE(waitUntil([&] { return (frame = window->frame()).x == 40 && frame.y == 30; }))
        << frame;

    window->moveTo(-20, -30);
    EXPECT_TRUE(waitUntil([&] { return (frame = window->frame()).x == -20 && frame.y == -30; }))
        << frame;
    window->close();
    EXPECT_EQ(waitForExit(), std::optional(0));
    EXPECT_EQ(settingsFile(),
              "[Window]\r\nPOSX=0\r\nPOSY=0\r\nTRAYICON=0\r\nSIZEX=" + std::to_string(frame.width) +
                  "\r\nSIZEY=" + std::to_string(frame.height) + "\r\nTREE=0\r\n");
}

TEST_F(TarnelProgram, ViewOpensTheLogInTheViewerAloneAndLeavesTheSettingsAndTheLogAsTheyWere) {
    ASSERT_TRUE(saveLog(folder_.path("busy.log"), steadyRecords(50)));
    const std::string log = test::fileText(folder_.path("busy.log"));
    const auto window = start({"view", folder_.path("busy.log")}, "busy.log - Tarnel");
    ASSERT_TRUE(window) << errors();
    EXPECT_FALSE(TopLevelWindow::find("Tarnel"));
    window->close();
    EXPECT_EQ(waitForExit(), std::optional(0));
    EXPECT_EQ(settingsFile(), "");
    EXPECT_EQ(test::fileText(folder_.path("busy.log")), log);
}

// A notification area on the display, and the program's two icons in it.
class TarnelProgramInATray : public TarnelProgram {
  protected:
    // The program's window, once both its icons are docked.
    std::optional<TopLevelWindow> startDocked() {
        auto window = start();
        if (!window || !waitUntil([&] { return (icons_ = embeddedIcons()).size() == 2; })) {
            return std::nullopt;
        }
        return window;
    }

    void clickIcon(bool doubleClick, int button = wxMOUSE_BTN_LEFT) {
        const ScreenRect& icon = icons_.back();
        mouse_.MouseMove(icon.x + icon.width / 2, icon.y + icon.height / 2);
        if (doubleClick) {
            mouse_.MouseDblClick(button);
        } else {
            mouse_.MouseClick(button);
        }
    }

    Trayer trayer_;
    std::vector<ScreenRect> icons_;
    wxUIActionSimulator mouse_;
};

// Minimised through the window manager, the window goes to the tray; the program runs on and a
// double-click on an icon brings the window back.
TEST_F(TarnelProgramInATray, MinimisingHidesTheWindowInTheTrayAndTheProgramRunsOn) {
    ASSERT_TRUE(trayer_.Started());
    const auto window = startDocked();
    ASSERT_TRUE(window);

    window->minimise();
    ASSERT_TRUE(waitUntil([] { return !TopLevelWindow::find("Tarnel").has_value(); }));
    clickIcon(true);
    const auto back = [] { return TopLevelWindow::find("Tarnel"); };
    std::optional<TopLevelWindow> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = back()).has_value(); }));
    EXPECT_EQ(embeddedIcons().size(), 2u);

    shown->close();
    EXPECT_EQ(waitForExit(), std::optional(0));
}

// The same on a desktop whose panel hosts StatusNotifierItems: Activate brings the window back.
TEST_F(TarnelProgram, MinimisingHidesTheWindowInAStatusNotifierHostAndActivateBringsItBack) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    TestWatcher watcher(bus.Address());
    ASSERT_TRUE(watcher.Start());
    const auto window = start();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return watcher.Registered().size() == 2; }));

    window->minimise();
    ASSERT_TRUE(waitUntil([] { return !TopLevelWindow::find("Tarnel").has_value(); }));
    GVariant* reply =
        watcher.Call(watcher.Registered().front(), "/StatusNotifierItem",
                     "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    std::optional<TopLevelWindow> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = TopLevelWindow::find("Tarnel")).has_value(); }));
    EXPECT_TRUE(watcher.Ended().empty());

    shown->close();
    EXPECT_EQ(waitForExit(), std::optional(0));
}

TEST_F(TarnelProgramInATray, TheTrayMenusExitEndsTheProgramAndItsSettingsAreWritten) {
    ASSERT_TRUE(trayer_.Started());
    ASSERT_TRUE(startDocked());

    clickIcon(false, wxMOUSE_BTN_RIGHT);
    std::optional<ScreenRect> menu;
    ASSERT_TRUE(waitUntil([&] { return (menu = shownPopupMenu()).has_value(); }));
    // Exit is the menu's one item.
    mouse_.MouseMove(menu->x + menu->width / 2, menu->y + menu->height / 2);
    mouse_.MouseClick();
    EXPECT_EQ(waitForExit(), std::optional(0));
    EXPECT_NE(settingsFile().find("TRAYICON=1"), std::string::npos);
}

}  // namespace
}  // namespace tarnel::test
