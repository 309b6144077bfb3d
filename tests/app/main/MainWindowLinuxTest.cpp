// The main window over this machine's processes: a child of the test, listed and watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/processlist/ProcessRows.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/app/main/MainDialogFixture.h"
#include "tests/helpers/TestChild.h"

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

}  // namespace
}  // namespace tarnel::test
