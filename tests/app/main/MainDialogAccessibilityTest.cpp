// The main dialog's check boxes as a screen reader reads them: through the accessibility bus, by
// another program, while the dialog serves them.
#include <gtest/gtest.h>

#include "tests/app/main/MainDialogFixture.h"
#include "tests/support/atspi/ReadTable.h"
#include "tests/support/wx/WaitUntil.h"

namespace tarnel::test {
namespace {

TEST_F(MainDialogTest, EveryCheckBoxIsNamedByItsTextShowsItsStateAndTakesTheKeyboard) {
    settings.tree = 1;
    CTarnelDlg& d = open();
    d.Show();
    ASSERT_TRUE(waitUntil([&] { return d.IsShownOnScreen(); }));
    EXPECT_EQ(runReaderOnThisProcess(TARNEL_CHECK_BOX_READER, {"3"}),
              "TrayIcon\tunchecked\tkeyboard\n"
              "Kernel\tchecked\tkeyboard\n"
              "Include children\tchecked\tkeyboard\n");
}

}  // namespace
}  // namespace tarnel::test
