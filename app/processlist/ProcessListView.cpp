#include "app/processlist/ProcessListView.h"

#include <wx/wupdlock.h>

#include <algorithm>
#include <limits>

#include "app/processlist/ProcessSort.h"

namespace tarnel {
namespace {

struct Column {
    const char* title;
    int width;  // pixels
};

constexpr std::array<Column, kProcessColumnCount> kColumns{{
    {"Name", 160},
    {"PID", 50},
    {"CPU", 40},
    {"Mem.Usage", 84},
    {"Page.Usage", 84},
    {"IO.Read", 84},
    {"IO.Write", 84},
}};

// The rows' texts are UTF-8 already, names escaped where they were read.
wxString shown(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace

ProcessListView::ProcessListView(wxListCtrl& list, Platform& platform)
    : list_(list), platform_(platform) {
    // Full-row selection is what a report view does here already.
    list_.SetWindowStyleFlag(list_.GetWindowStyleFlag() | wxLC_HRULES | wxLC_VRULES);
    for (int c = 0; c < kProcessColumnCount; ++c) {
        const Column& column = kColumns[static_cast<std::size_t>(c)];
        // Numbers read right-aligned; the name stays left-aligned as in the native view.
        list_.InsertColumn(c, column.title,
                           c == kColumnName ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT,
                           column.width);
    }
    list_.Bind(wxEVT_LIST_COL_CLICK, &ProcessListView::onColumnClick, this);
}

ProcessListView::~ProcessListView() {
    list_.Unbind(wxEVT_LIST_COL_CLICK, &ProcessListView::onColumnClick, this);
}

void ProcessListView::OnListUpdate(std::uint32_t processorCount) {
    const std::vector<ProcessRow> rows = collectProcessRows(platform_, processorCount);
    const wxWindowUpdateLocker frozen(&list_);
    list_.DeleteAllItems();
    rowCount_ = 0;
    created_.clear();
    for (const ProcessRow& row : rows) {
        created_.emplace_back(row.pid, row.created);
        const long item = list_.InsertItem(rowCount_, shown(row.cells[kColumnName]));
        for (int c = kColumnPid; c < kProcessColumnCount; ++c) {
            list_.SetItem(item, c, shown(row.cells[static_cast<std::size_t>(c)]));
        }
        rowPid_[static_cast<std::size_t>(rowCount_)] = row.pid;
        ++rowCount_;
    }
    std::sort(created_.begin(), created_.end());
    sortProcessList();
}

std::int64_t ProcessListView::rowCreated(long row) const {
    const std::uint32_t pid = rowPid(row);
    const auto it = std::lower_bound(
        created_.begin(), created_.end(),
        std::pair<std::uint32_t, std::int64_t>(pid, std::numeric_limits<std::int64_t>::min()));
    return it != created_.end() && it->first == pid ? it->second : 0;
}

void ProcessListView::OnListColumnClick(int column) {
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    sortProcessList();
}

void ProcessListView::onColumnClick(wxListEvent& event) {
    OnListColumnClick(event.GetColumn());
}

int wxCALLBACK ProcessListView::compareRows(wxIntPtr a, wxIntPtr b, wxIntPtr self) {
    const auto& view = *reinterpret_cast<const ProcessListView*>(self);
    return compareProcessCells(view.sortColumn_, view.sortAscending_,
                               view.sortTexts_[static_cast<std::size_t>(a)],
                               view.sortTexts_[static_cast<std::size_t>(b)]);
}

void ProcessListView::sortProcessList() {
    if (sortColumn_ == -1) {
        return;
    }
    const long selected = selectedRow();
    sortTexts_.clear();
    for (long row = 0; row < rowCount_; ++row) {
        list_.SetItemData(row, row);
        sortTexts_.push_back(list_.GetItemText(row, sortColumn_).utf8_string());
    }
    list_.SortItems(&ProcessListView::compareRows, reinterpret_cast<wxIntPtr>(this));
    for (long row = 0; row < rowCount_; ++row) {
        // This list drops the selection when it sorts; the selected process keeps it.
        if (selected != -1 && list_.GetItemData(row) == static_cast<wxUIntPtr>(selected)) {
            list_.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        rowPid_[static_cast<std::size_t>(row)] =
            pidFromText(list_.GetItemText(row, kColumnPid).utf8_string());
    }
}

std::uint32_t ProcessListView::rowPid(long row) const {
    return row >= 0 && row < rowCount_ ? rowPid_[static_cast<std::size_t>(row)] : 0;
}

long ProcessListView::selectedRow() const {
    return list_.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxString ProcessListView::rowText(long row, int column) const {
    return list_.GetItemText(row, column);
}

}  // namespace tarnel
