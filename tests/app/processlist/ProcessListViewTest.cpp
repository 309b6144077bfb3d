#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "app/processlist/ProcessListView.h"
#include "app/processlist/ProcessSort.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

class ProcessListViewTest : public ::testing::Test {
  protected:
    ProcessListViewTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "process list");
        list_ = new wxListCtrl(frame_, 1009, wxPoint(0, 0), wxSize(640, 300),
                               wxLC_REPORT | wxLC_SINGLE_SEL);
        view_ = std::make_unique<ProcessListView>(*list_, platform_);
        frame_->Show();
    }
    ~ProcessListViewTest() override {
        view_.reset();
        frame_->Destroy();
    }

    // A process whose "CPU" reads cpu (one processor): its time grows at each open, and the two
    // passes read it two opens apart.
    ScriptedPlatform::Process& add(std::uint32_t pid, const std::string& name, int cpu = 0) {
        auto& p = platform_.addProcess(pid, "/usr/bin/" + name);
        p.onOpen = [cpu](ScriptedPlatform::Process& self) {
            self.userTime += static_cast<std::uint64_t>(cpu) * 50'000;
        };
        return p;
    }

    void clickColumn(int column) {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list_->GetId());
        click.SetEventObject(list_);
        click.SetColumn(column);
        wxPostEvent(list_, click);
        wxTheApp->ProcessPendingEvents();
    }

    std::vector<std::string> column(int c) const {
        std::vector<std::string> texts;
        for (long row = 0; row < list_->GetItemCount(); ++row) {
            texts.push_back(list_->GetItemText(row, c).utf8_string());
        }
        return texts;
    }

    std::vector<std::uint32_t> rowPids() const {
        std::vector<std::uint32_t> pids;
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

    void select(long row) {
        list_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    ScriptedPlatform platform_;
    wxFrame* frame_ = nullptr;
    wxListCtrl* list_ = nullptr;
    std::unique_ptr<ProcessListView> view_;
};

TEST_F(ProcessListViewTest, SetsUpColumnsAndGridLines) {
    const struct {
        const char* title;
        int width;
        wxListColumnFormat align;
    } expected[] = {
        {"Name", 160, wxLIST_FORMAT_LEFT},       {"PID", 50, wxLIST_FORMAT_RIGHT},
        {"CPU", 40, wxLIST_FORMAT_RIGHT},        {"Mem.Usage", 84, wxLIST_FORMAT_RIGHT},
        {"Page.Usage", 84, wxLIST_FORMAT_RIGHT}, {"IO.Read", 84, wxLIST_FORMAT_RIGHT},
        {"IO.Write", 84, wxLIST_FORMAT_RIGHT},
    };
    ASSERT_EQ(list_->GetColumnCount(), kProcessColumnCount);
    for (int c = 0; c < kProcessColumnCount; ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(list_->GetColumn(c, item));
        EXPECT_EQ(item.GetText(), expected[c].title);
        EXPECT_EQ(item.GetWidth(), expected[c].width) << c;
        EXPECT_EQ(item.GetAlign(), expected[c].align) << c;
    }
    EXPECT_TRUE(list_->HasFlag(wxLC_HRULES));
    EXPECT_TRUE(list_->HasFlag(wxLC_VRULES));
    EXPECT_TRUE(list_->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_EQ(view_->sortColumn(), -1);
    EXPECT_FALSE(view_->sortAscending());
}

TEST_F(ProcessListViewTest, HeadingClicksSortNamesThenIdentifiers) {
    add(9, "Notepad");
    add(31, "zsh");
    add(100, "editor");
    add(250, "Bash");

    view_->OnListUpdate(1);
    EXPECT_FALSE(list_->IsFrozen());
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"Notepad", "zsh", "editor", "Bash"}));
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{9, 31, 100, 250}));

    clickColumn(kColumnName);
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"Bash", "editor", "Notepad", "zsh"}));
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{250, 100, 9, 31}));
    EXPECT_TRUE(view_->sortAscending());

    clickColumn(kColumnName);
    EXPECT_EQ(column(kColumnName), (std::vector<std::string>{"zsh", "Notepad", "editor", "Bash"}));
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{31, 9, 100, 250}));
    EXPECT_FALSE(view_->sortAscending());

    clickColumn(kColumnPid);
    EXPECT_EQ(rowPids(), (std::vector<std::uint32_t>{9, 31, 100, 250}));
    EXPECT_EQ(view_->sortColumn(), kColumnPid);
    EXPECT_TRUE(view_->sortAscending());
}

TEST_F(ProcessListViewTest, NumericColumnsSortByValue) {
    add(10, "big").memory.WorkingSetSize = 12'345'678;
    add(20, "small").memory.WorkingSetSize = 9'999;
    add(30, "middle").memory.WorkingSetSize = 500'000;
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
    clickColumn(kColumnCpu);
    clickColumn(kColumnCpu);

    add(35, "e", 7);
    view_->OnListUpdate(1);

    EXPECT_EQ(list_->GetItemCount(), 5);
    EXPECT_EQ(view_->rowCount(), 5);
    EXPECT_EQ(column(kColumnCpu), (std::vector<std::string>{"9", "7", "5", "2", "1"}));
    expectRowPidFollowsRows();
    EXPECT_EQ(view_->selectedRow(), -1);
    select(1);
    EXPECT_EQ(view_->rowPid(view_->selectedRow()), 35u);
    EXPECT_EQ(view_->rowText(1, kColumnName), "e");
}

TEST_F(ProcessListViewTest, SelectionStaysWithItsProcessAcrossASort) {
    add(10, "charlie");
    add(20, "alpha");
    add(30, "bravo");
    view_->OnListUpdate(1);
    select(0);

    clickColumn(kColumnName);

    ASSERT_NE(view_->selectedRow(), -1);
    EXPECT_EQ(view_->rowPid(view_->selectedRow()), 10u);
    EXPECT_EQ(view_->rowText(view_->selectedRow(), kColumnName), "charlie");
}

}  // namespace
}  // namespace tarnel
