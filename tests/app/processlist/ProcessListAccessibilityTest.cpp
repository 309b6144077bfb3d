// The process list as a screen reader reads it: through the accessibility bus, by another
// program, while the list's window serves it.
#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/frame.h>

#include <memory>

#include "app/processlist/ProcessListView.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/support/atspi/ReadTable.h"

namespace tarnel {
namespace {

TEST(ProcessListAccessibility, AScreenReaderReadsTheHeadingsAndEveryRowInTheShownOrder) {
    ScriptedPlatform platform;
    // The separators are digit separators only; in the table the figures read with grouping
    // commas, such as 12,345,678.
    platform.addProcess(31, "/usr/bin/zsh").figures.resident = 9'999;
    platform.addProcess(9, "/usr/bin/Notepad").figures.resident = 12'345'678;
    platform.addProcess(100, "/usr/bin/editor").figures.readBytes = 1'048'576;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "process list");
    auto* list = new wxDataViewCtrl(frame, 1009, wxPoint(0, 0), wxSize(640, 300),
                                    wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
    auto view = std::make_unique<ProcessListView>(*list, platform);
    frame->Show();
    view->OnListUpdate(1);
    // Sorting by Name puts editor before Notepad and zsh whatever order they were added in, and
    // the screen reader must read the rows in that shown order.
    view->OnListColumnClick(kColumnName);

    EXPECT_EQ(test::readTableOfThisProcess(),
              "Name\tPID\tCPU\tMem.Usage\tPage.Usage\tIO.Read\tIO.Write\n"
              "editor\t100\t0\t0\t0\t1,048,576\t0\n"
              "Notepad\t9\t0\t12,345,678\t0\t0\t0\n"
              "zsh\t31\t0\t9,999\t0\t0\t0\n");

    // The view goes first, while the list it was built on still exists; Destroy then takes the
    // frame and the list with it.
    view.reset();
    frame->Destroy();
}

}  // namespace
}  // namespace tarnel
