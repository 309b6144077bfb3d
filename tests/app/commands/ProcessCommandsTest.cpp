// The commands on a listed process in the main window, over the scripted platform: the
// inspector opened by double-click, menu command and context menu, and Exit Process.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/CTarnelDlg.h"
#include "app/processlist/ProcessListView.h"
#include "app/settings/Settings.h"
#include "inspector/dialog/CProcVirMem.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "res/Resource.h"
#include "tests/app/main/TopLevelWindows.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/WaitUntil.h"
#include "ui/Resources.h"

namespace tarnel {
namespace {

constexpr std::uint32_t kAlpha = 100;
constexpr std::uint32_t kBeta = 200;

// What the inspector was opened with.
struct Opened {
    std::uint32_t pid = 0;
    std::string name;
    std::int64_t created = 0;
};

// Serves the window system's events for `times` short while.
void letEventsArrive(int times) {
    for (int i = 0; i < times; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// The inspector that runs modally now, if any.
CProcVirMem* runningInspector() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* inspector = dynamic_cast<CProcVirMem*>(window);
        if (inspector != nullptr && inspector->IsModal()) {
            return inspector;
        }
    }
    return nullptr;
}

class ProcessCommandsTest : public ::testing::Test {
  protected:
    ProcessCommandsTest() {
        platform_.addProcess(kAlpha, "/usr/bin/alpha");
        platform_.addProcess(kBeta, "/usr/bin/beta");
        settings_.trayIcon = 0;
        dialog_ = std::make_unique<CTarnelDlg>(platform_, settings_);
        dialog_->Show();
        wxTheApp->Yield(true);
    }

    wxDataViewCtrl& list() const {
        return *dialog_->ControlAs<wxDataViewCtrl>(res::IDC_PROCESS_LIST);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> texts;
        for (long row = 0; row < dialog_->ProcessList().rowCount(); ++row) {
            texts.push_back(dialog_->ProcessList().rowText(row, 0).utf8_string());
        }
        return texts;
    }
    void select(const std::string& name) {
        const std::vector<std::string> shown = names();
        const auto row = std::find(shown.begin(), shown.end(), name) - shown.begin();
        ASSERT_LT(row, static_cast<long>(shown.size())) << name;
        dialog_->ProcessList().selectRow(row);
    }
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, ui::CommandId(id));
        dialog_->ProcessWindowEvent(event);
    }
    void doubleClick() {
        wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, &list(), list().GetSelection());
        list().ProcessWindowEvent(event);
    }

    // Runs `action` and closes the inspector it opens. An action that opens it at once runs it
    // modally before it returns; one that only starts input is given up to `waitMs` for it, and
    // a menu still open then is closed, so that a test never waits inside it.
    static std::optional<Opened> inspectorOpenedBy(const std::function<void()>& action,
                                                   int waitMs = 0) {
        constexpr int kPollMs = 10;
        std::optional<Opened> opened;
        int waited = 0;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (CProcVirMem* inspector = runningInspector()) {
                opened =
                    Opened{inspector->ProcessId(), inspector->ProcessName(), inspector->Created()};
                inspector->EndModal(wxID_OK);
            } else if (waitMs > 0 && (waited += kPollMs) == waitMs) {
                wxUIActionSimulator().Char(WXK_ESCAPE);
            }
        });
        poll.Start(kPollMs);
        action();
        while (!opened && waited < waitMs) {
            letEventsArrive(1);
        }
        poll.Stop();
        return opened;
    }

    ScriptedPlatform platform_;
    Settings settings_;
    std::unique_ptr<CTarnelDlg> dialog_;
};

TEST_F(ProcessCommandsTest, ViewVirtualMemoryAndDoubleClickInspectTheSelectedRow) {
    select("beta");
    const std::optional<Opened> byCommand =
        inspectorOpenedBy([this] { command(res::ID_VIEW_VIRTUAL_MEMORY); });
    ASSERT_TRUE(byCommand);
    EXPECT_EQ(byCommand->pid, kBeta);
    EXPECT_EQ(byCommand->name, "beta");
    // With its start time, so that another process under the identifier is not shown as it.
    EXPECT_EQ(byCommand->created,
              static_cast<std::int64_t>(platform_.findProcess(kBeta)->startTime));

    select("alpha");
    const std::optional<Opened> byDoubleClick = inspectorOpenedBy([this] { doubleClick(); });
    ASSERT_TRUE(byDoubleClick);
    EXPECT_EQ(byDoubleClick->pid, kAlpha);
    EXPECT_EQ(byDoubleClick->name, "alpha");
}

TEST_F(ProcessCommandsTest, RightClickBesideTheRowsOffersTheMenuForTheSelectedRow) {
    select("beta");
    // Clicks go where the window manager has placed and mapped the window, late on a busy machine.
    ASSERT_TRUE(test::waitUntil([] { return test::TopLevelWindow::find("Tarnel").has_value(); },
                                std::chrono::seconds(40)));
    // The menu is answered from the keyboard once it is up: its first item.
    dialog_->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent& event) {
        event.Skip();
        wxTheApp->CallAfter([] {
            wxUIActionSimulator keys;
            keys.Char(WXK_DOWN);
            keys.Char(WXK_RETURN);
        });
    });
    const std::optional<Opened> opened = inspectorOpenedBy(
        [this] {
            wxUIActionSimulator mouse;
            const wxPoint inList = list().ClientToScreen(wxPoint(20, list().GetClientSize().y / 2));
            mouse.MouseMove(inList);
            // The pointer is in the list before the button goes down.
            EXPECT_TRUE(test::waitUntil([&] { return wxGetMousePosition() == inList; }));
            mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        },
        5000);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->pid, kBeta);
    EXPECT_EQ(opened->name, "beta");
}

TEST_F(ProcessCommandsTest, WithoutASelectedRowTheCommandsDoNothing) {
    EXPECT_FALSE(inspectorOpenedBy([this] { command(res::ID_VIEW_VIRTUAL_MEMORY); }));
    EXPECT_FALSE(inspectorOpenedBy([this] { doubleClick(); }));
    // A confirmation would be an unexpected dialog and fail the test.
    command(res::ID_EXIT_PROCESS);
    EXPECT_TRUE(platform_.terminated().empty());
}

TEST_F(ProcessCommandsTest, ExitProcessEndsTheProcessOnlyWhenConfirmed) {
    const struct {
        int answer;
        std::vector<std::uint32_t> terminated;
        std::vector<std::string> listed;
    } cases[] = {
        {wxID_NO, {}, {"alpha", "beta"}},
        {wxID_YES, {kBeta}, {"alpha"}},
    };
    for (const auto& c : cases) {
        select("beta");
        wxTEST_DIALOG(command(res::ID_EXIT_PROCESS),
                      test::ExpectMessageBox("Process( beta ) Exit ?", c.answer, "Caution"));
        EXPECT_EQ(platform_.terminated(), c.terminated);
        EXPECT_EQ(names(), c.listed);
    }
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(ProcessCommandsTest, FailedTerminationIsReportedAndKeepsTheRow) {
    platform_.findProcess(kBeta)->terminateFails = true;
    select("beta");
    wxTEST_DIALOG(command(res::ID_EXIT_PROCESS),
                  test::ExpectMessageBox("Process( beta ) Exit ?", wxID_YES, "Caution"),
                  test::ExpectMessageBox("Exit Fail !!!", wxID_OK, "Tarnel"));
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta"}));
}

// Ending one's own process needs no right to read it.
TEST_F(ProcessCommandsTest, AProcessThatRefusesBeingReadIsStillEnded) {
    platform_.findProcess(kBeta)->unreadable = true;
    select("beta");
    wxTEST_DIALOG(command(res::ID_EXIT_PROCESS),
                  test::ExpectMessageBox("Process( beta ) Exit ?", wxID_YES, "Caution"));
    EXPECT_EQ(platform_.terminated(), std::vector<std::uint32_t>{kBeta});
    EXPECT_EQ(names(), std::vector<std::string>{"alpha"});
}

// Nothing was ended: another user's process, one already gone, or a new process that took the
// listed one's identifier. The row stays and the user is told.
TEST_F(ProcessCommandsTest, WhatCannotBeEndedIsReportedAndLeftAlone) {
    const std::function<void()> makeUnendable[] = {
        [this] { platform_.findProcess(kBeta)->openable = false; },
        [this] { platform_.removeProcess(kBeta); },
        [this] { platform_.addProcess(kBeta, "/usr/bin/beta"); },
    };
    for (const auto& make : makeUnendable) {
        dialog_->ProcessList().OnListUpdate(1);
        select("beta");
        make();
        wxTEST_DIALOG(command(res::ID_EXIT_PROCESS),
                      test::ExpectMessageBox("Process( beta ) Exit ?", wxID_YES, "Caution"),
                      test::ExpectMessageBox("Exit Fail !!!", wxID_OK, "Tarnel"));
        EXPECT_TRUE(platform_.terminated().empty());
        EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta"}));
        platform_.addProcess(kBeta, "/usr/bin/beta");
    }
}

}  // namespace
}  // namespace tarnel
