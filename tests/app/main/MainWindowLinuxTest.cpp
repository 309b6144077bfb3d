// The main window over this machine's processes: a child of the test, listed and watched.
#include <gtest/gtest.h>
#include <time.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/processlist/ProcessRows.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/app/main/MainDialogFixture.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/ExpectFileBytes.h"

namespace tarnel::test {
namespace {

using namespace res;

// A byte count as the dialog shows it, without its separators.
long long bytes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::stoll(text);
}

class MainWindowOnLinux : public ::testing::Test, public MainDialogDriver {
  protected:
    MainWindowOnLinux() { settings_.trayIcon = 0; }
    ~MainWindowOnLinux() override { dialog.reset(); }

    LinuxPlatform platform_;
    Settings settings_;
};

TEST_F(MainWindowOnLinux, WatchesAChildFromItsListRowAndItsFiguresMove) {
    auto child = TestChild::start();
    ASSERT_TRUE(child);
    const auto pid = static_cast<std::uint32_t>(child->pid());
    dialog = std::make_unique<CTarnelDlg>(platform_, settings_);

    click(IDC_LIST_UPDATE);
    ProcessListView& list = dialog->ProcessList();
    long row = 0;
    while (row < list.rowCount() && list.rowText(row, kColumnPid) != std::to_string(pid)) {
        ++row;
    }
    ASSERT_LT(row, list.rowCount()) << "the child is not listed";
    EXPECT_EQ(list.rowText(row, kColumnName), "tarnel_test_child");
    selectRow(pid);
    click(IDC_START);
    dialog->OnWatchTick();
    EXPECT_EQ(text(IDC_PID), std::to_string(pid));

    ASSERT_NE(child->ask("burn 300"), "");
    ASSERT_EQ(child->ask("write 1000000"), "ok");
    dialog->OnWatchTick();
    EXPECT_EQ(text(IDC_MODULE_PATH), TARNEL_TEST_CHILD_PATH);
    EXPECT_GE(std::stod(text(IDC_CPU_TOTAL_SECONDS)), 0.25);
    EXPECT_GE(bytes(text(IDC_IO_DELTA_WRITE)), 1'000'000);
    EXPECT_GE(bytes(text(IDC_IO_WRITE)), bytes(text(IDC_IO_DELTA_WRITE)));
    EXPECT_GT(bytes(text(IDC_MEM_USAGE)), 0);

    child->reap();
    dialog->OnWatchTick();
    EXPECT_EQ(text(IDC_START), "Start");
    EXPECT_FALSE(dialog->WatchTimerRunning());
}

// Processor seconds are the child's own at every cycle, whatever the cycle.
TEST_F(MainWindowOnLinux, ProcessorSecondsAreTheChildsOwnAtEveryCycle) {
    dialog = std::make_unique<CTarnelDlg>(platform_, settings_);
    for (const int cycleMs : {100, 1000, 5000}) {
        SCOPED_TRACE(cycleMs);
        auto child = TestChild::start();
        ASSERT_TRUE(child);
        dialog->ControlAs<wxSpinCtrl>(IDC_CYCLE)->SetValue(cycleMs);
        click(IDC_LIST_UPDATE);
        selectRow(static_cast<std::uint32_t>(child->pid()));
        click(IDC_START);
        dialog->OnWatchTick();
        // The child's processor time in ns, as it reads its own clock.
        const double before = std::stod(child->ask("burn 0"));
        const double after = std::stod(child->ask("burn 250"));
        dialog->OnWatchTick();
        // The kernel counts in 10 ms ticks.
        EXPECT_NEAR(std::stod(text(IDC_CPU_TOTAL_SECONDS)), (after - before) / 1e9, 0.03);
        click(IDC_START);
        child->reap();
    }
}

// The row names its process by number and start time: one that has exited but is not reaped, or
// another process that got its number, is watched as a process that is gone.
TEST_F(MainWindowOnLinux, ARowWhoseProcessExitedOrGaveUpItsNumberIsNotWatched) {
    const struct {
        const char* name;
        // Ends the row's process; may give its number to a new process, kept in successor.
        bool (*end)(TestChild& child, std::optional<TestChild>& successor);
    } cases[] = {
        {"exited, not reaped",
         [](TestChild& child, std::optional<TestChild>&) { return child.exitAsZombie(); }},
        {"another under its number",
         [](TestChild& child, std::optional<TestChild>& successor) {
             child.reap();
             // Start times count 10 ms ticks; two processes of one number differ by them.
             const timespec pause{0, 30000000};
             nanosleep(&pause, nullptr);
             auto started = TestChild::startWithPid(child.pid());
             if (started) {
                 successor.emplace(std::move(*started));
             }
             return successor.has_value();
         }},
    };
    dialog = std::make_unique<CTarnelDlg>(platform_, settings_);
    for (const auto& c : cases) {
        auto child = TestChild::start();
        ASSERT_TRUE(child);
        click(IDC_LIST_UPDATE);
        selectRow(static_cast<std::uint32_t>(child->pid()));
        std::optional<TestChild> successor;
        if (!c.end(*child, successor)) {
            GTEST_SKIP() << c.name << ": choosing a process identifier needs privilege";
        }

        click(IDC_START);
        dialog->OnWatchTick();
        EXPECT_EQ(text(IDC_START), "Start") << c.name;
        EXPECT_FALSE(dialog->WatchTimerRunning()) << c.name;
        dialog->OnWatchTick();
        EXPECT_EQ(text(IDC_MODULE_PATH), "") << c.name;
        EXPECT_EQ(text(IDC_MEM_USAGE), "") << c.name;
        EXPECT_EQ(dialog->History().position(), 0) << c.name;
    }
}

// Paths are bytes: a program whose file name is not UTF-8 is chosen with Select, found by a
// File-mode watch and shown, as a Process-mode watch of its row shows it, with escapes.
TEST_F(MainWindowOnLinux, AProgramNamedInBytesThatAreNotUtf8IsChosenFoundAndShown) {
    const TempTree folder;
    const std::string path = folder.path("caf\xE9 tool");  // Latin-1
    auto child = TestChild::startCopy(path);
    ASSERT_TRUE(child);
    ASSERT_EQ(child->ask("pid"), std::to_string(child->pid()));  // the copy runs
    const std::string pid = std::to_string(child->pid());
    const std::string shown = folder.root() + "/caf\\351 tool";
    dialog = std::make_unique<CTarnelDlg>(platform_, settings_);

    wxTEST_DIALOG(click(IDC_SELECT), ExpectFileBytes(path));
    EXPECT_EQ(text(IDC_FILE_PATH), shown);
    chooseRadio(IDC_MODE_FILE);
    click(IDC_START);
    dialog->OnWatchTick();
    dialog->OnWatchTick();
    EXPECT_EQ(text(IDC_PID), pid);
    EXPECT_EQ(text(IDC_MODULE_PATH), shown);
    click(IDC_START);

    chooseRadio(IDC_MODE_PROCESS);
    click(IDC_LIST_UPDATE);
    selectRow(static_cast<std::uint32_t>(child->pid()));
    click(IDC_START);
    dialog->OnWatchTick();
    dialog->OnWatchTick();
    EXPECT_EQ(text(IDC_MODULE_PATH), shown);
}

// The watch holds a path as long as the system gives one, and finds a program there.
TEST_F(MainWindowOnLinux, AProgramDeepInTheTreeIsFoundByItsWholePath) {
    const TempTree folder;
    std::string relative = "deep";
    while (relative.size() < 600) {
        relative += "/deep";
    }
    folder.makeDirectory(relative);
    const std::string path = folder.path(relative + "/program");
    auto child = TestChild::startCopy(path);
    ASSERT_TRUE(child);
    ASSERT_EQ(child->ask("pid"), std::to_string(child->pid()));
    dialog = std::make_unique<CTarnelDlg>(platform_, settings_);

    chooseRadio(IDC_MODE_FILE);
    typePath(path);
    click(IDC_START);
    dialog->OnWatchTick();
    dialog->OnWatchTick();
    EXPECT_EQ(text(IDC_PID), std::to_string(child->pid()));
    EXPECT_EQ(text(IDC_MODULE_PATH), path);
}

}  // namespace
}  // namespace tarnel::test
