#include "app/processlist/ProcessListView.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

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

// The rows as the list draws them: a cell's text is made when the list asks for it.
class ProcessListModel : public wxDataViewVirtualListModel {
  public:
    explicit ProcessListModel(const std::vector<ProcessRow>& rows) : rows_(rows) {}

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
        value = row < rows_.size() ? shown(processCellText(rows_[row], static_cast<int>(column)))
                                   : wxString();
    }
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

  private:
    const std::vector<ProcessRow>& rows_;
};

ProcessListView::ProcessListView(wxDataViewCtrl& list, Platform& platform)
    : list_(list), platform_(platform), model_(new ProcessListModel(rows_)) {
    for (int c = 0; c < kProcessColumnCount; ++c) {
        const Column& column = kColumns[static_cast<std::size_t>(c)];
        // Numbers read right-aligned; the name stays left-aligned as in the native view.
        const wxAlignment align = c == kColumnName ? wxALIGN_LEFT : wxALIGN_RIGHT;
        list_.AppendColumn(new wxDataViewColumn(
            column.title, new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT, align),
            static_cast<unsigned>(c), column.width, align,
            wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE));
    }
    list_.AssociateModel(model_);
    list_.Bind(wxEVT_DATAVIEW_COLUMN_SORTED, &ProcessListView::onColumnSorted, this);
}

ProcessListView::~ProcessListView() {
    list_.Unbind(wxEVT_DATAVIEW_COLUMN_SORTED, &ProcessListView::onColumnSorted, this);
    // The list may outlive the rows the model reads.
    list_.AssociateModel(nullptr);
    model_->DecRef();
}

void ProcessListView::OnListUpdate(std::uint32_t processorCount) {
    rows_ = collectProcessRows(platform_, processorCount);
    sortProcessList();
    model_->Reset(static_cast<unsigned>(rows_.size()));
}

void ProcessListView::OnListColumnClick(int column) {
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    showSortArrow();
    const long selected = selectedRow();
    const std::uint32_t pid = rowPid(selected);
    const std::int64_t created = rowCreated(selected);
    sortProcessList();
    model_->Reset(static_cast<unsigned>(rows_.size()));
    if (selected != -1) {
        // The selected process keeps the selection in its new place.
        const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const ProcessRow& row) {
            return row.pid == pid && row.created == created;
        });
        selectRow(it == rows_.end() ? -1 : it - rows_.begin());
    }
}

void ProcessListView::onColumnSorted(wxDataViewEvent& event) {
    OnListColumnClick(event.GetColumn());
}

void ProcessListView::showSortArrow() {
    for (unsigned c = 0; c < list_.GetColumnCount(); ++c) {
        wxDataViewColumn* column = list_.GetColumn(c);
        if (static_cast<int>(c) == sortColumn_) {
            column->SetSortOrder(sortAscending_);
        } else if (column->IsSortKey()) {
            column->UnsetAsSortKey();
        }
    }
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
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].pid : 0;
}

std::int64_t ProcessListView::rowCreated(long row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].created : 0;
}

long ProcessListView::selectedRow() const {
    const wxDataViewItem item = list_.GetSelection();
    return item.IsOk() ? static_cast<long>(model_->GetRow(item)) : -1;
}

void ProcessListView::selectRow(long row) {
    if (row < 0 || row >= rowCount()) {
        list_.UnselectAll();
        return;
    }
    const wxDataViewItem item = model_->GetItem(static_cast<unsigned>(row));
    list_.Select(item);
    list_.EnsureVisible(item);
}

wxString ProcessListView::rowText(long row, int column) const {
    return row >= 0 && row < rowCount()
               ? shown(processCellText(rows_[static_cast<std::size_t>(row)], column))
               : wxString();
}

}  // namespace tarnel
