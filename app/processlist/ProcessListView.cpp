/*
 * Keeps the main dialog's process rows in `rows_` and lets ui::VirtualList draw them. The list
 * asks for each cell through the lambda, by row position and column. OnListUpdate reads fresh rows
 * through collectProcessRows, applies the last sort again, refits the number columns and hands the
 * new row count to the list. A heading click arrives as wxEVT_DATAVIEW_COLUMN_SORTED, and
 * OnListColumnClick sorts `rows_` itself. `cpuBaseline_` lives from one update to the next, so
 * each "CPU" figure counts from the previous update.
 */
#include "app/processlist/ProcessListView.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <utility>

#include "app/processlist/ProcessSort.h"

namespace tarnel {
namespace {

// Numbers read right-aligned; the name stays left-aligned as in the native view.
constexpr std::array<ui::ListColumn, kProcessColumnCount> kColumns{{
    {"Name", 160, wxALIGN_LEFT},
    {"PID", 50, wxALIGN_RIGHT},
    {"CPU", 40, wxALIGN_RIGHT},
    {"Mem.Usage", 84, wxALIGN_RIGHT},
    {"Page.Usage", 84, wxALIGN_RIGHT},
    {"IO.Read", 84, wxALIGN_RIGHT},
    {"IO.Write", 84, wxALIGN_RIGHT},
}};

// The rows' texts are UTF-8 already, names escaped where they were read.
wxString shown(const std::string& text) {
    // The length is passed, so the whole string is converted, including any bytes after an
    // embedded zero.
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace

// The lambda reads `rows_` by position, so `rows_` must already be in the order shown whenever the
// list draws. `rows_` is declared before `shown_`, so it exists when the lambda is built.
ProcessListView::ProcessListView(wxDataViewCtrl& list, Platform& platform, wxWindow* note)
    : list_(list),
      platform_(platform),
      note_(note),
      shown_(list, kColumns, true, [this](std::size_t row, int column) {
          return shown(processCellText(rows_[row], column));
      }) {
    list_.Bind(wxEVT_DATAVIEW_COLUMN_SORTED, &ProcessListView::onColumnSorted, this);
}

ProcessListView::~ProcessListView() {
    // Undoes the Bind in the constructor, so no sort event reaches this object once it is gone.
    list_.Unbind(wxEVT_DATAVIEW_COLUMN_SORTED, &ProcessListView::onColumnSorted, this);
}

void ProcessListView::OnListUpdate(std::uint32_t processorCount) {
    ListedProcesses listed = collectProcessRows(platform_, processorCount, cpuBaseline_);
    rows_ = std::move(listed.rows);
    // The sort runs before Refresh so that a position the list draws, and that rowPid reads, is
    // the position in the sorted `rows_`. This path does not carry the selection over.
    sortProcessList();
    fitNumberColumns();
    shown_.Refresh(rows_.size());
    if (note_ != nullptr) {
        note_->SetLabel(shown(hiddenProcessesNote(listed.running)));
    }
}

void ProcessListView::fitNumberColumns() {
    std::vector<wxString> texts(rows_.size());
    // Starts at kColumnPid, so "Name" keeps its width. `texts` is reused for every column.
    for (int c = kColumnPid; c < kProcessColumnCount; ++c) {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            texts[r] = shown(processCellText(rows_[r], c));
        }
        shown_.FitColumn(c, texts, kColumns[static_cast<std::size_t>(c)].width);
    }
}

void ProcessListView::OnListColumnClick(int column) {
    // A first click on column 3 sorts it ascending, a second click on it turns the sort
    // descending, and a click on column 4 starts ascending again.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    shown_.ShowSortArrow(column, sortAscending_);
    // The selection is read before the sort moves the rows. Pid and start time together name the
    // process even when its identifier was given to a new one.
    const long selected = selectedRow();
    const std::uint32_t pid = rowPid(selected);
    const std::int64_t created = rowCreated(selected);
    sortProcessList();
    // The selected process keeps the selection in its new place.
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const ProcessRow& row) {
        // With nothing selected, pid and created are both 0 and could match a row. The `selected
        // != -1` test keeps the selection empty then.
        return selected != -1 && row.pid == pid && row.created == created;
    });
    shown_.Refresh(rows_.size(),
                   it == rows_.end() ? std::vector<long>{} : std::vector<long>{it - rows_.begin()});
}

void ProcessListView::onColumnSorted(wxDataViewEvent& event) {
    OnListColumnClick(event.GetColumn());
}

void ProcessListView::sortProcessList() {
    if (sortColumn_ == -1) {
        return;
    }
    // The column's texts as they stand before the sort, compared as the list shows them.
    std::vector<std::string> texts;
    texts.reserve(rows_.size());
    for (const ProcessRow& row : rows_) {
        texts.push_back(processCellText(row, sortColumn_));
    }
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort orders positions, not rows. stable_sort leaves rows with equal cells in the order
    // they had before, whether from the last sort or as the system listed them.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareProcessCells(sortColumn_, sortAscending_, texts[a], texts[b]) < 0;
    });
    std::vector<ProcessRow> sorted;
    sorted.reserve(rows_.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(sorted);
}

std::uint32_t ProcessListView::rowPid(long row) const {
    // Any position outside the rows, -1 included, gives 0.
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].pid : 0;
}

std::int64_t ProcessListView::rowCreated(long row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].created : 0;
}

long ProcessListView::selectedRow() const {
    return shown_.FirstSelected();
}

void ProcessListView::selectRow(long row) {
    shown_.Select(row);
}

wxString ProcessListView::rowText(long row, int column) const {
    return row >= 0 && row < rowCount()
               ? shown(processCellText(rows_[static_cast<std::size_t>(row)], column))
               : wxString();
}

}  // namespace tarnel
