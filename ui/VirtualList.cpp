#include "ui/VirtualList.h"

#include <algorithm>
#include <utility>

namespace tarnel::ui {
namespace {

// Room between a cell's text and its edges.
constexpr int kCellMargin = 12;

}  // namespace

class VirtualList::Model : public wxDataViewVirtualListModel {
  public:
    explicit Model(CellText cellText) : cellText_(std::move(cellText)) {}

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
        value = row < GetCount() ? cellText_(row, static_cast<int>(column)) : wxString();
    }
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

  private:
    CellText cellText_;
};

VirtualList::VirtualList(wxDataViewCtrl& list, std::span<const ListColumn> columns, bool sortable,
                         CellText cellText)
    : list_(list), model_(new Model(std::move(cellText))) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ListColumn& column = columns[c];
        auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT, column.align);
        // GTK clips a text that does not fit without a sign; a cut figure must show it is cut.
        renderer->EnableEllipsize(wxELLIPSIZE_END);
        list_.AppendColumn(new wxDataViewColumn(
            column.title, renderer, static_cast<unsigned>(c), column.width, column.align,
            wxDATAVIEW_COL_RESIZABLE | (sortable ? wxDATAVIEW_COL_SORTABLE : 0)));
    }
    list_.AssociateModel(model_);
}

VirtualList::~VirtualList() {
    // The list may outlive the rows that the cell texts read.
    list_.AssociateModel(nullptr);
    model_->DecRef();
}

void VirtualList::Refresh(std::size_t count, const std::vector<long>& selected) {
    model_->Reset(static_cast<unsigned>(count));
    wxDataViewItemArray items;
    for (const long row : selected) {
        items.push_back(model_->GetItem(static_cast<unsigned>(row)));
    }
    list_.SetSelections(items);
}

void VirtualList::ShowSortArrow(int column, bool ascending) {
    for (unsigned c = 0; c < list_.GetColumnCount(); ++c) {
        wxDataViewColumn* heading = list_.GetColumn(c);
        if (static_cast<int>(c) == column) {
            heading->SetSortOrder(ascending);
        } else if (heading->IsSortKey()) {
            heading->UnsetAsSortKey();
        }
    }
}

void VirtualList::SetColumnWidth(int column, int width) {
    list_.GetColumn(static_cast<unsigned>(column))->SetWidth(width);
}

void VirtualList::FitColumn(int column, const wxString& text, int narrowest) {
    const int needed = text.empty() ? 0 : list_.GetTextExtent(text).x + kCellMargin;
    const int width = std::max(needed, narrowest);
    // Any width set, even the same, makes GTK measure every row again.
    if (list_.GetColumn(static_cast<unsigned>(column))->GetWidth() != width) {
        SetColumnWidth(column, width);
    }
}

std::vector<long> VirtualList::SelectedRows() const {
    wxDataViewItemArray items;
    list_.GetSelections(items);
    std::vector<long> rows;
    for (const wxDataViewItem& item : items) {
        rows.push_back(static_cast<long>(model_->GetRow(item)));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

long VirtualList::FirstSelected() const {
    const std::vector<long> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void VirtualList::Select(long row) {
    list_.UnselectAll();
    if (row < 0 || row >= static_cast<long>(model_->GetCount())) {
        return;
    }
    const wxDataViewItem item = model_->GetItem(static_cast<unsigned>(row));
    list_.Select(item);
    list_.EnsureVisible(item);
}

}  // namespace tarnel::ui
