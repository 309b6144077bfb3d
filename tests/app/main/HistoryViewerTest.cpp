// The main window's graph opens the watch's history in the log viewer, which follows the watch.
#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/dataview.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "controls/CMonGraph.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "tests/app/main/MainDialogFixture.h"
#include "tests/support/wx/WaitUntil.h"
#include "viewer/ViewerFrame.h"

namespace tarnel::test {
namespace {

using namespace res;

constexpr std::uint32_t kWorkerPid = 300;

class HistoryViewerTest : public MainDialogTest {
  protected:
    // A watch of the worker with samples recorded after its first cycle.
    void watch(int samples) {
        platform.processors = 1;
        worker_ = &platform.addProcess(kWorkerPid, "/opt/app/worker");
        worker_->figures.resident = 1'000'000;
        open();
        selectRow(kWorkerPid);
        click(IDC_START);
        dialog->OnWatchTick();
        tick(samples);
    }

    void tick(int samples) {
        for (int i = 0; i < samples; ++i) {
            worker_->figures.userNs += 300'000'000;
            worker_->figures.resident += 4096;
            platform.advance(1000);
            dialog->OnWatchTick();
        }
    }

    void doubleClickGraph() {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(&dialog->Graph());
        dialog->Graph().GetEventHandler()->ProcessEvent(click);
    }

    // The readout's rows as "name=value".
    static std::vector<std::string> readout(const viewer::ViewerFrame& viewer) {
        std::vector<std::string> rows;
        const wxDataViewListCtrl& list = viewer.Readout();
        for (unsigned r = 0; r < static_cast<unsigned>(list.GetItemCount()); ++r) {
            rows.push_back((list.GetTextValue(r, 0) + "=" + list.GetTextValue(r, 1)).utf8_string());
        }
        return rows;
    }

    // The cells a Save writes now for the history's row (from 0, oldest first).
    std::vector<std::string> savedCells(std::int32_t row) const {
        const SampleHistory& h = dialog->History();
        const std::int32_t slot =
            (h.wrapped() ? h.position() + row : row) % SampleHistory::kCapacity;
        char line[kLogLineMax];
        std::string text(line,
                         formatLogLine(h.records()[static_cast<std::size_t>(slot)], row + 1, line));
        text.erase(text.size() - 2);
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\t', start)) != std::string::npos;
             start = end + 1) {
            cells.push_back(text.substr(start, end - start));
        }
        cells.push_back(text.substr(start));
        return cells;
    }

    ScriptedPlatform::Process* worker_ = nullptr;
};

TEST_F(HistoryViewerTest, ADoubleClickOnTheGraphOpensTheHistoryFollowingTheWatch) {
    watch(3);
    EXPECT_EQ(dialog->HistoryViewer(), nullptr);
    doubleClickGraph();
    viewer::ViewerFrame* viewer = dialog->HistoryViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsShown());
    EXPECT_EQ(viewer->GetTitle(), "Watch history of worker - Tarnel");
    EXPECT_EQ(viewer->Quantities().GetCount(), 29u);
    EXPECT_EQ(viewer->Log().rowCount(), 3u);
    auto cells = savedCells(2);
    EXPECT_EQ(readout(*viewer),
              (std::vector<std::string>{"No.=3", "Date/Time=" + cells[1], "CPU[%]=" + cells[2]}));
    EXPECT_EQ(cells[2], "30");

    // New samples come in and the cursor on the newest follows them.
    tick(2);
    viewer->TakeNews();
    EXPECT_EQ(viewer->Log().rowCount(), 5u);
    cells = savedCells(4);
    EXPECT_EQ(readout(*viewer).at(0), "No.=5");
    EXPECT_EQ(readout(*viewer).at(1), "Date/Time=" + cells[1]);

    // Opening again shows the same window; a new watch starts the history again.
    doubleClickGraph();
    EXPECT_EQ(dialog->HistoryViewer(), viewer);
    click(IDC_START);  // Stop
    click(IDC_START);
    dialog->OnWatchTick();
    tick(1);
    viewer->TakeNews();
    EXPECT_EQ(viewer->Log().rowCount(), 1u);
    EXPECT_EQ(readout(*viewer).at(0), "No.=1");
}

TEST_F(HistoryViewerTest, OpenedBeforeAnyWatchItShowsTheFirstSamplesWhenTheyCome) {
    watch(0);
    doubleClickGraph();
    viewer::ViewerFrame& viewer = *dialog->HistoryViewer();
    EXPECT_EQ(viewer.GetTitle(), "Watch history of worker - Tarnel");
    EXPECT_EQ(viewer.Log().rowCount(), 0u);
    EXPECT_TRUE(readout(viewer).empty());
    // Drawn empty first.
    viewer.Update();
    EXPECT_TRUE(waitUntil([&] { return viewer.IsShownOnScreen(); }));
    tick(1);
    viewer.TakeNews();
    EXPECT_EQ(readout(viewer).at(0), "No.=1");
    viewer.Update();
}

// The history of a tree's watch reads as the log its Save writes, with the Processes column; the
// next watch, of one process, has the columns of one process again.
TEST_F(HistoryViewerTest, ATreeWatchsHistoryHasItsProcessesAndAWatchOfOneProcessNot) {
    settings.tree = 1;
    platform.addProcess(301, "/bin/sh").parentPid = kWorkerPid;
    watch(2);
    doubleClickGraph();
    viewer::ViewerFrame* viewer = dialog->HistoryViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Log().rowCount(), 2u);
    ASSERT_EQ(viewer->Quantities().GetCount(), 30u);
    EXPECT_EQ(viewer->Quantities().GetString(29), "Processes");

    click(IDC_START);  // Stop
    check(IDC_TREE, false);
    click(IDC_START);
    dialog->OnWatchTick();
    tick(1);
    viewer->TakeNews();
    EXPECT_EQ(viewer->Log().rowCount(), 1u);
    EXPECT_EQ(viewer->Quantities().GetCount(), 29u);
    EXPECT_EQ(readout(*viewer).at(0), "No.=1");
}

TEST_F(HistoryViewerTest, CtrlHOpensTheHistoryFromTheKeyboard) {
    watch(2);
    click(IDC_START);  // Stop: no tick of the watch's own timer comes in while the test waits
    dialog->Show();
    ASSERT_TRUE(waitUntil([&] { return dialog->IsActive(); }));
    wxUIActionSimulator keys;
    keys.Char('h', wxMOD_CONTROL);
    ASSERT_TRUE(waitUntil([&] { return dialog->HistoryViewer() != nullptr; }));
    EXPECT_EQ(dialog->HistoryViewer()->Log().rowCount(), 2u);
}

}  // namespace
}  // namespace tarnel::test
