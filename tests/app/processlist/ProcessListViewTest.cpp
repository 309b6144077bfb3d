/*
 * Tests ProcessListView over a ScriptedPlatform in a shown frame. Each test adds scripted
 * processes, calls OnListUpdate to fill the list, and then sorts, either by posting the sorted
 * event directly or by clicking the heading through the display. It then reads back the model's
 * cell texts, the column widths and the sort arrow. The fixture builds the frame, the list and the
 * view in that order and tears the view down before the frame. rowPids and expectRowPidFollowsRows
 * check that the view's own row-to-pid mapping matches what the model shows.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/processlist/ProcessListView.h"
#include "app/processlist/ProcessSort.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/app/main/TopLevelWindows.h"
#include "tests/support/wx/ListGeometry.h"
#include "tests/support/wx/WaitUntil.h"

namespace tarnel {
namespace {

class ProcessListViewTest : public ::testing::Test {
  protected:
    ProcessListViewTest() {
        // Named by the test, so that a test through the display finds its own frame and not the
        // last test's, still being destroyed.
        frame_ = new wxFrame(nullptr, wxID_ANY, title_);
        list_ = new wxDataViewCtrl(frame_, 1009, wxPoint(0, 0), wxSize(640, 300),
                                   wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
        // The view is built on the list and the scripted platform; the columns and headings that
        // SetsUpColumns checks are its work.
        view_ = std::make_unique<ProcessListView>(*list_, platform_);
        frame_->Show();
    }
    // The view is reset while the list still exists; Destroy on a top-level frame leaves the
    // actual deletion to wxWidgets, which is why a later test can still find the old frame on the
    // display.
    ~ProcessListViewTest() override {
        view_.reset();
        frame_->Destroy();
    }

    // A process whose "CPU" reads cpu (one processor): its time grows at each open, and the two
    // passes read it one open apart.
    ScriptedPlatform::Process& add(std::uint32_t pid, const std::string& name, int cpu = 0) {
        auto& p = platform_.addProcess(pid, "/usr/bin/" + name);
        p.onOpen = [cpu](ScriptedPlatform::Process& self) {
            // Each open adds cpu times 10 ms of user time: cpu 9 adds 90,000,000 ns and shows as 9
            // on one processor, as RefreshComesBackInTheLastOrder expects.
            self.figures.userNs += static_cast<std::uint64_t>(cpu) * 10'000'000;
        };
        return p;
    }

    // Posts the event a heading click would send and handles it at once, so the rows are already
    // sorted when the call returns, without going through the display.
    void clickColumn(int column) {
        wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_SORTED, list_,
                              list_->GetColumn(static_cast<unsigned>(column)));
        wxPostEvent(list_, click);
        wxTheApp->ProcessPendingEvents();
    }

    // The texts that the list's model gives for column c, row by row.
    std::vector<std::string> column(int c) const {
        // When the model is not a list model, the loop does not run and the result is empty.
        const auto* model = dynamic_cast<wxDataViewListModel*>(list_->GetModel());
        std::vector<std::string> texts;
        for (unsigned row = 0; model != nullptr && row < model->GetCount(); ++row) {
            wxVariant value;
            model->GetValueByRow(value, row, static_cast<unsigned>(c));
            // The text as the list shows it, grouping commas included, as UTF-8.
            texts.push_back(value.GetString().utf8_string());
        }
        return texts;
    }

    int width(int c) const { return list_->GetColumn(static_cast<unsigned>(c))->GetWidth(); }

    std::vector<std::uint32_t> rowPids() const {
        std::vector<std::uint32_t> pids;
        // Read from the view's row mapping, not from the model, so comparing it with
        // column(kColumnPid) tests that the two agree.
        for (long row = 0; row < view_->rowCount(); ++row) {
            pids.push_back(view_->rowPid(row));
        }
        return pids;
    }

    // rowPid must name the process each row shows.
    void expectRowPidFollowsRows() const {
        const std::vector<std::string> shown = column(kColumnPid);
        ASSERT_EQ(static_cast<std::size_t>(view_->rowCount()), shown.size());
        for (std::size_t row = 0; row < shown.size(); ++row) {
            EXPECT_EQ(view_->rowPid(static_cast<long>(row)), pidFromText(shown[row])) << row;
        }
    }

    ScriptedPlatform platform_;
    const std::string title_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    wxFrame* frame_ = nullptr;
    wxDataViewCtrl* list_ = nullptr;
    std::unique_ptr<ProcessListView> view_;
};

TEST_F(ProcessListViewTest, SetsUpColumns) {
    const struct {
        const char* title;
        int width;
        wxAlignment align;
    } expected[] = {
        {"Name", 160, wxALIGN_LEFT},       {"PID", 50, wxALIGN_RIGHT},
        {"CPU", 40, wxALIGN_RIGHT},        {"Mem.Usage", 84, wxALIGN_RIGHT},
        {"Page.Usage", 84, wxALIGN_RIGHT}, {"IO.Read", 84, wxALIGN_RIGHT},
        {"IO.Write", 84, wxALIGN_RIGHT},
    };
    ASSERT_EQ(list_->GetColumnCount(), static_cast<unsigned>(kProcessColumnCount));
    // Widths are known once the list is laid out.
    EXPECT_TRUE(test::waitUntil([this] { return list_->GetColumn(0)->GetWidth() != 0; }));
    for (int c = 0; c < kProcessColumnCount; ++c) {
        const wxDataViewColumn* column = list_->GetColumn(static_cast<unsigned>(c));
        EXPECT_EQ(column->GetTitle(), expected[c].title);
        // At least the listed width, since a column may grow to fit its heading or its widest
        // text.
        EXPECT_GE(column->GetWidth(), expected[c].width) << c;
        EXPECT_EQ(column->GetAlignment(), expected[c].align) << c;
        EXPECT_EQ(column->GetModelColumn(), static_cast<unsigned>(c));
        EXPECT_FALSE(column->IsSortKey()) << c;
    }
    // Before any click, no column is sorted: sortColumn is -1, and no column has an arrow.
    EXPECT_EQ(view_->sortColumn(), -1);
    EXPECT_FALSE(view_->sortAscending());
}

// GTK's heading padding and the sort arrow take more than the figures' widths: every heading
// shows whole, the clicked one with its arrow.
TEST_F(ProcessListViewTest, HeadingsShowWholeWithTheirSortArrow) {
    // One row gives every column a text; each heading is clicked in turn so that it gets the arrow
    // while it is measured.
    add(10, "a", 2);
    view_->OnListUpdate(1);
    for (int c = 0; c < kProcessColumnCount; ++c) {
        clickColumn(c);
        const auto column = static_cast<unsigned>(c);
        EXPECT_TRUE(test::waitUntil([&] { return test::headingOverflow(*list_, column) <= 0; }))
            << list_->GetColumn(column)->GetTitle() << " cut by "
            << test::headingOverflow(*list_, column) << " pixels";
    }
}

// A figure cut short reads as another figure: a column widens to its widest text, and back.
TEST_F(ProcessListViewTest, NumericColumnsWidenToTheirWidestTextAndBack) {
    // A seven-digit pid and figures in the trillions make texts wider than each column's starting
    // width.
    ScriptedPlatform::Process& big = add(4194304, "big");
    big.figures.resident = 1'234'567'890'123;
    big.figures.readBytes = 98'765'432'101'234;
    add(8, "small");
    view_->OnListUpdate(1);
    const std::pair<int, std::vector<std::string>> cells[] = {
        {kColumnPid, {"8", "4194304"}},
        {kColumnMemUsage, {"0", "1,234,567,890,123"}},
        {kColumnIoRead, {"0", "98,765,432,101,234"}},
    };
    std::vector<std::pair<int, int>> neededWidths;
    for (const auto& [c, texts] : cells) {
        ASSERT_EQ(column(c), texts);
        // The text's width in the list's font; the column must be wider than this to leave room
        // for cell padding.
        const int needed = list_->GetTextExtent(wxString(texts.back())).x;
        neededWidths.emplace_back(c, needed);
        EXPECT_TRUE(test::waitUntil([&] { return width(c) > needed; }))
            << texts.back() << ": " << width(c) << " pixels for " << needed;
    }

    // With big gone only short texts remain, so each column must shrink below what big's text
    // needed.
    platform_.removeProcess(4194304);
    view_->OnListUpdate(1);
    EXPECT_TRUE(test::waitUntil([&] {
        return std::all_of(neededWidths.begin(), neededWidths.end(), [this](const auto& needed) {
            return width(needed.first) < needed.second;
        });
    }));
}

TEST_F(ProcessListViewTest, HeadingClicksSortNamesThenIdentifiers) {
    add(9, "Notepad");
    add(31, "zsh");
    add(100, "editor");
    add(250, "Bash");

    view_->OnListUpdate(1);
    // Before any click, the rows keep the order the processes were added in.
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"Notepad", "zsh", "editor", "Bash"}));
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{9, 31, 100, 250}));

    clickColumn(kColumnName);
    // The first click sorts ascending without regard to case: Bash before editor, and Notepad
    // before zsh.
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"Bash", "editor", "Notepad", "zsh"}));
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{250, 100, 9, 31}));
    EXPECT_TRUE(view_->sortAscending());

    clickColumn(kColumnName);
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"zsh", "Notepad", "editor", "Bash"}));
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{31, 9, 100, 250}));
    EXPECT_FALSE(view_->sortAscending());

    EXPECT_TRUE(list_->GetColumn(kColumnName)->IsSortKey());
    EXPECT_FALSE(list_->GetColumn(kColumnName)->IsSortOrderAscending());

    // A new column starts ascending; sorted by PID, the rows happen to match the order they were
    // added in.
    clickColumn(kColumnPid);
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{9, 31, 100, 250}));
    EXPECT_EQ(view_->sortColumn(), kColumnPid);
    EXPECT_TRUE(view_->sortAscending());
    // The arrow moves to the sorted column.
    EXPECT_FALSE(list_->GetColumn(kColumnName)->IsSortKey());
    EXPECT_TRUE(list_->GetColumn(kColumnPid)->IsSortKey());
    EXPECT_TRUE(list_->GetColumn(kColumnPid)->IsSortOrderAscending());
}

// A click on the heading itself, through the display: the list sorts once per click, and the arrow
// shows the direction of the rows.
TEST_F(ProcessListViewTest, ClickedHeadingSortsOnceAndShowsTheDirection) {
    add(9, "Notepad");
    add(31, "zsh");
    add(100, "editor");
    view_->OnListUpdate(1);
    // Clicked through the display, the heading must be where the window manager put the frame.
    ASSERT_TRUE(test::waitUntil([this] {
        return list_->GetColumn(0)->GetWidth() != 0 && list_->GetClientSize().y >= 100 &&
               test::TopLevelWindow::find(title_).has_value();
    }));
    // 40 by 8 pixels in from the list's top-left corner falls on the Name heading, which is 160
    // pixels wide.
    const wxPoint heading = list_->GetScreenPosition() + wxPoint(40, 8);
    const auto clickHeading = [&] {
        wxUIActionSimulator mouse;
        mouse.MouseMove(heading);
        // A wait that never succeeds serves as a 50 ms pause, so the pointer's move is handled
        // before the press.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
        mouse.MouseClick();
    };

    clickHeading();
    ASSERT_TRUE(test::waitUntil([this] { return view_->sortColumn() == kColumnName; }));
    // A further 200 ms lets any second sort caused by the same click arrive before the rows are
    // read, so a double sort would show here as the wrong direction.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"editor", "Notepad", "zsh"}));
    EXPECT_TRUE(list_->GetColumn(kColumnName)->IsSortOrderAscending());

    clickHeading();
    ASSERT_TRUE(test::waitUntil([this] { return !view_->sortAscending(); }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"zsh", "Notepad", "editor"}));
    EXPECT_FALSE(list_->GetColumn(kColumnName)->IsSortOrderAscending());
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{31, 9, 100}));
}

// Sorted as text, 12,345,678 would come before 500,000 and 9,999; by value, the order is 9,999,
// 500,000 and then 12,345,678.
TEST_F(ProcessListViewTest, NumericColumnsSortByValue) {
    add(10, "big").figures.resident = 12'345'678;
    add(20, "small").figures.resident = 9'999;
    add(30, "middle").figures.resident = 500'000;
    view_->OnListUpdate(1);

    clickColumn(kColumnMemUsage);

    EXPECT_EQ(column(kColumnMemUsage),
              (std::vector<std::string>{"9,999", "500,000", "12,345,678"}));
    expectRowPidFollowsRows();
}

TEST_F(ProcessListViewTest, RefreshComesBackInTheLastOrder) {
    add(10, "a", 2);
    add(20, "b", 9);
    add(30, "c", 5);
    add(40, "d", 1);
    view_->OnListUpdate(1);
    // Two clicks on the same heading leave CPU sorted descending.
    clickColumn(kColumnCpu);
    clickColumn(kColumnCpu);

    // Added after the sort; the next update must put e, with its CPU of 7, into second place, not
    // at the end.
    add(35, "e", 7);
    view_->OnListUpdate(1);

    EXPECT_EQ(column(kColumnName).size(), 5u);
    EXPECT_EQ(view_->rowCount(), 5);
    EXPECT_EQ(column(kColumnCpu), (std::vector<std::string>{"9", "7", "5", "2", "1"}));
    expectRowPidFollowsRows();
    // After a refresh no row is selected, until selectRow picks one.
    EXPECT_EQ(view_->selectedRow(), -1);
    view_->selectRow(1);
    EXPECT_EQ(view_->rowPid(view_->selectedRow()), 35u);
    EXPECT_EQ(view_->rowText(1, kColumnName), "e");
}

TEST_F(ProcessListViewTest, SelectionStaysWithItsProcessAcrossASort) {
    add(10, "charlie");
    add(20, "alpha");
    add(30, "bravo");
    view_->OnListUpdate(1);
    // Row 0 is charlie in the order the processes were added; sorting by name moves it to row 2,
    // and the selection must follow it there.
    view_->selectRow(0);

    clickColumn(kColumnName);

    ASSERT_NE(view_->selectedRow(), -1);
    EXPECT_EQ(view_->rowPid(view_->selectedRow()), 10u);
    EXPECT_EQ(view_->rowText(view_->selectedRow(), kColumnName), "charlie");
}

}  // namespace
}  // namespace tarnel
