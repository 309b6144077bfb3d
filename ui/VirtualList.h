// A list whose rows its owner keeps: the native list view asks for the text of each cell it
// draws, so a list costs what is in sight whatever its length, and screen readers read its rows.
#pragma once

#include <wx/dataview.h>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace tarnel::ui {

struct ListColumn {
    const char* title;
    int width;  // pixels
    wxAlignment align;
};

class VirtualList {
  public:
    // The text of a cell, by the row's position and the column.
    using CellText = std::function<wxString(std::size_t row, int column)>;

    // list: without columns or model yet; it must outlive this object. With `sortable`, a click
    // on a heading turns its arrow as the click asks (another column ascending, the same one the
    // other way) and sends wxEVT_DATAVIEW_COLUMN_SORTED; the owner sorts its rows and calls
    // Refresh.
    VirtualList(wxDataViewCtrl& list, std::span<const ListColumn> columns, bool sortable,
                CellText cellText);
    ~VirtualList();
    VirtualList(const VirtualList&) = delete;
    VirtualList& operator=(const VirtualList&) = delete;

    // The list shows `count` rows from the top, and selects those at the positions given.
    void Refresh(std::size_t count, const std::vector<long>& selected = {});
    // The arrow on this column's heading only, for a sort asked for other than by a click on it.
    void ShowSortArrow(int column, bool ascending);
    // A column's width in pixels.
    void SetColumnWidth(int column, int width);
    // Sizes a column to show its heading whole, with room for the sort arrow while it shows, and
    // every one of `texts` whole in the list's font, or gives it `narrowest` pixels where that is
    // wider.
    void FitColumn(int column, std::span<const wxString> texts, int narrowest);

    // The list's font, for its rows and its headings; the columns are fitted again afterwards.
    void SetFont(const wxFont& font);
    // The pixels a row of the columns as fitted takes.
    int RowWidth() const;

    // The selected rows' positions, ascending; empty when none.
    std::vector<long> SelectedRows() const;
    // The first selected row from the top, -1 when none.
    long FirstSelected() const;
    // Selects only this row and shows it, as a click on it would; -1 clears the selection.
    void Select(long row);

  private:
    class Model;
    wxDataViewCtrl& list_;
    Model* model_;  // shared with the list, which keeps a reference while it shows it
    void ApplyWidth(int column);
    void MeasureHeadings();

    bool sortable_;
    // The pixels each heading needs to show whole: GTK keeps the sort arrow's room in the heading
    // of every column of a list that sorts, whether it shows the arrow or not.
    std::vector<int> headings_;
    // Each column's width for its texts and its heading.
    std::vector<int> fitted_;
};

}  // namespace tarnel::ui
