/*
 * Drives a wxDataViewCtrl from a callback: the nested model answers each cell the control draws
 * with cellText, so the rows stay with the owner. Column widths live in two tables. headings_
 * holds what each heading needs, and fitted_ holds the width chosen from the heading and the
 * texts. The constructor fills both once the model is associated; FitColumn updates fitted_, and
 * ApplyWidth passes it to the control only when it differs. Refresh, SelectedRows and Select
 * translate between row positions and the model's items. The model is reference counted and shared
 * with the control, so the destructor detaches it before dropping its own reference.
 */
#include "ui/VirtualList.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {
namespace {

// Room between a cell's text and its edges.
constexpr int kCellMargin = 12;

// What the heading needs as the toolkit lays it out: its text, the button's padding and, with
// `arrow`, the sort arrow.
int headingWidth(wxDataViewColumn& column, bool arrow) {
    // An untitled column asks nothing of its heading, so 0 leaves the width to the cells and to
    // `narrowest` alone.
    if (column.GetTitle().empty()) {
        return 0;
    }
#ifdef __WXGTK__
    // GTK measures the real header button with the arrow set as asked, then restores the indicator
    // the column had, so measuring never changes what shows.
    auto* native = GTK_TREE_VIEW_COLUMN(column.GetGtkHandle());
    GtkWidget* button = gtk_tree_view_column_get_button(native);
    if (button != nullptr) {
        const gboolean shown = gtk_tree_view_column_get_sort_indicator(native);
        gtk_tree_view_column_set_sort_indicator(native, arrow);
        int minimum = 0;
        int natural = 0;
        gtk_widget_get_preferred_width(button, &minimum, &natural);
        gtk_tree_view_column_set_sort_indicator(native, shown);
        return natural;
    }
#endif
    // Without a native button, the width is the title's extent plus two margins, or three with the
    // arrow: a 50-pixel title gives 74, or 86 with the arrow.
    return column.GetOwner()->GetTextExtent(column.GetTitle()).x + (arrow ? 3 : 2) * kCellMargin;
}

}  // namespace

// The row count comes from Reset in Refresh; each cell is asked for by row position and model
// column.
class VirtualList::Model : public wxDataViewVirtualListModel {
  public:
    explicit Model(CellText cellText) : cellText_(std::move(cellText)) {}

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
        // A row past the current count reads as empty text rather than reaching cellText.
        value = row < GetCount() ? cellText_(row, static_cast<int>(column)) : wxString();
    }
    // Every edit is refused; the renderers are inert as well.
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

  private:
    CellText cellText_;
};

VirtualList::VirtualList(wxDataViewCtrl& list, std::span<const ListColumn> columns, bool sortable,
                         CellText cellText)
    : list_(list), model_(new Model(std::move(cellText))), sortable_(sortable) {
    // Column c of `columns` becomes model column c, so cellText receives the index into `columns`.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ListColumn& column = columns[c];
        auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT, column.align);
        // GTK clips a text that does not fit without a sign; a cut figure must show it is cut.
        renderer->EnableEllipsize(wxELLIPSIZE_END);
        list_.AppendColumn(new wxDataViewColumn(
            column.title, renderer, static_cast<unsigned>(c), column.width, column.align,
            wxDATAVIEW_COL_RESIZABLE | (sortable ? wxDATAVIEW_COL_SORTABLE : 0)));
    }
    // MeasureHeadings walks the control's own columns, so it runs once they are appended.
    list_.AssociateModel(model_);
    MeasureHeadings();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // A column starts at the wider of its given width and its heading: width 60 with a
        // 74-pixel heading gets 74. fitted_ gets one entry per column, in order.
        fitted_.push_back(std::max(columns[c].width, headings_[c]));
        list_.GetColumn(static_cast<unsigned>(c))->SetWidth(fitted_.back());
    }
}

// headings_ is rebuilt from scratch, one entry per control column, each measured with the arrow's
// room whenever the list is sortable.
void VirtualList::MeasureHeadings() {
    headings_.clear();
    for (unsigned c = 0; c < list_.GetColumnCount(); ++c) {
        wxDataViewColumn& column = *list_.GetColumn(c);
        headings_.push_back(headingWidth(column, sortable_));
    }
}

// Only headings_ is renewed; fitted_ and the shown widths stay as they were until FitColumn runs
// for a column.
void VirtualList::SetFont(const wxFont& font) {
    list_.SetFont(font);
    MeasureHeadings();
}

// This is the sum of fitted_, so a width set directly with SetColumnWidth is not counted.
int VirtualList::RowWidth() const {
    int width = 0;
    for (const int fitted : fitted_) {
        width += fitted;
    }
    return width;
}

VirtualList::~VirtualList() {
    // The list may outlive the rows that the cell texts read.
    list_.AssociateModel(nullptr);
    // DecRef releases the reference this object took when it created the model, after the control
    // has let go of its own.
    model_->DecRef();
}

// Items are taken from the model after Reset, so the selection refers to the new rows: Refresh(3,
// {0, 2}) selects the first and third.
void VirtualList::Refresh(std::size_t count, const std::vector<long>& selected) {
    model_->Reset(static_cast<unsigned>(count));
    wxDataViewItemArray items;
    for (const long row : selected) {
        items.push_back(model_->GetItem(static_cast<unsigned>(row)));
    }
    list_.SetSelections(items);
}

// Any other column that is a sort key loses it, so a column index matching none clears every
// arrow.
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

void VirtualList::ApplyWidth(int column) {
    // `column` must be a valid index: fitted_ is read without a check.
    const std::size_t c = static_cast<std::size_t>(column);
    wxDataViewColumn* shown = list_.GetColumn(static_cast<unsigned>(column));
    const int width = fitted_[c];
    // Any width set, even the same, makes GTK measure every row again.
    if (shown->GetWidth() != width) {
        SetColumnWidth(column, width);
    }
}

// Only the control changes, not fitted_, so a later ApplyWidth for this column restores the fitted
// width.
void VirtualList::SetColumnWidth(int column, int width) {
    list_.GetColumn(static_cast<unsigned>(column))->SetWidth(width);
}

void VirtualList::FitColumn(int column, std::span<const wxString> texts, int narrowest) {
    // Measuring every text whole costs too much for a map of many thousand rows: each is first
    // estimated by its characters' widths, measured once each, and only the widest few are then
    // measured whole, kerning included.
    constexpr std::size_t kMeasuredWhole = 4;
    // Each distinct character is measured once across all the texts of this call.
    std::unordered_map<wxUniChar::value_type, int> advances;
    // This holds the highest estimates with pointers into `texts`, which are valid only during
    // this call.
    std::vector<std::pair<int, const wxString*>> widest;
    for (const wxString& text : texts) {
        int estimate = 0;
        for (const wxUniChar c : text) {
            auto [at, added] = advances.try_emplace(c.GetValue(), 0);
            if (added) {
                at->second = list_.GetTextExtent(wxString(c)).x;
            }
            estimate += at->second;
        }
        widest.emplace_back(estimate, &text);
        // With a fifth entry, the entries are sorted descending and the smallest is dropped.
        // Estimates 30, 50, 20, 40 and then 60 leave 60, 50, 40 and 30.
        if (widest.size() > kMeasuredWhole) {
            std::sort(widest.begin(), widest.end(), std::greater<>());
            widest.pop_back();
        }
    }
    // The heading's need and `narrowest` set the floor before any text counts.
    int width = std::max(narrowest, headings_[static_cast<std::size_t>(column)]);
    for (const auto& [estimate, text] : widest) {
        if (!text->empty()) {
            // The larger of the estimate and the whole measure, plus one margin, is used: an
            // estimate of 88 and a measure of 85 give 100.
            width = std::max(width, std::max(estimate, list_.GetTextExtent(*text).x) + kCellMargin);
        }
    }
    // The width is stored first, so ApplyWidth compares against it and skips an unchanged width.
    fitted_[static_cast<std::size_t>(column)] = width;
    ApplyWidth(column);
}

std::vector<long> VirtualList::SelectedRows() const {
    wxDataViewItemArray items;
    list_.GetSelections(items);
    std::vector<long> rows;
    for (const wxDataViewItem& item : items) {
        // GetRow maps each item back to its position; the sort that follows makes the order
        // ascending whatever order the control returns.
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
    // The selection is cleared first, so a row out of range, -1 included, leaves nothing selected.
    list_.UnselectAll();
    if (row < 0 || row >= static_cast<long>(model_->GetCount())) {
        return;
    }
    const wxDataViewItem item = model_->GetItem(static_cast<unsigned>(row));
    list_.Select(item);
    // The list scrolls so that the chosen row is in sight.
    list_.EnsureVisible(item);
}

}  // namespace tarnel::ui
