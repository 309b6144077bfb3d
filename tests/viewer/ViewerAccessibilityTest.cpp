// What a screen reader reads of the viewer, over a private accessibility bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/helpers/TempTree.h"
#include "tests/support/SavedLog.h"
#include "tests/support/atspi/ReadTable.h"
#include "tests/support/wx/WaitUntil.h"
#include "viewer/FileLog.h"
#include "viewer/ViewerFrame.h"

namespace tarnel::viewer {
namespace {

// The zone is pinned to UTC so the readout's Date/Time text is fixed; it is unset again at the
// end.
TEST(ViewerAccessibility, TheQuantitiesTheCursorsReadoutAndEveryButtonAreNamedAndReachable) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    test::TempTree tree;
    ASSERT_TRUE(test::saveLog(tree.path("busy.log"), test::steadyRecords(20)));
    auto* frame = new ViewerFrame(nullptr, std::make_unique<FileLog>(tree.path("busy.log")));
    frame->Show();
    // TakeNews on each poll brings the reader's progress into the window, so the screen reader is
    // run only after the whole log is read.
    ASSERT_TRUE(test::waitUntil([&] {
        frame->TakeNews();
        return !frame->Log().readingState().reading;
    }));
    // Home then Right, sent straight to the chart's key handler, put the cursor on the second
    // sample, which the readout numbers 2.
    wxKeyEvent home(wxEVT_KEY_DOWN);
    home.m_keyCode = WXK_HOME;
    frame->OnChartKey(home);
    wxKeyEvent right(wxEVT_KEY_DOWN);
    right.m_keyCode = WXK_RIGHT;
    frame->OnChartKey(right);

    const std::string read = test::runReaderOnThisProcess(TARNEL_VIEWER_READER);
    const auto has = [&](const std::string& text) { return read.find(text) != std::string::npos; };
    // The readout: the cursor's sample, as the file holds it.
    EXPECT_TRUE(
        has("table\tCursor\tkeyboard\n"
            "Quantity\tValue\n"
            "No.\t2\n"
            "Date/Time\t2026/03/07 00:05:03\n"
            "CPU[%]\t10\n"))
        << read;
    EXPECT_TRUE(has("table\tQuantities\tkeyboard\n")) << read;
    // At first only the first quantity is ticked; the list exposes each item's checked state in
    // order.
    EXPECT_TRUE(has("checked\tCPU[%]\nunchecked\tCPU@Kernel[%]\n")) << read;
    // Nothing is being read, so there is nothing to cancel.
    EXPECT_FALSE(has("button\tCancel")) << read;
    // Each control must be reachable by keyboard and named by its label.
    for (const char* control :
         {"edit\tGo to time\tkeyboard", "button\tGo\tkeyboard", "edit\tPicture size\tkeyboard",
          "button\tSave PNG...\tkeyboard", "button\tSave SVG...\tkeyboard",
          "button\tSave Range...\tkeyboard"}) {
        EXPECT_TRUE(has(std::string(control) + "\n")) << control << "\n" << read;
    }
    frame->Destroy();
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace tarnel::viewer
