// Reading and clicking a native list view (wxDataViewCtrl) whose owner keeps the rows.
#pragma once

#include <wx/dataview.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnel::test {

inline const wxDataViewVirtualListModel* rowsModel(const wxDataViewCtrl& list) {
    return dynamic_cast<const wxDataViewVirtualListModel*>(list.GetModel());
}

inline long rowCount(const wxDataViewCtrl& list) {
    const auto* model = rowsModel(list);
    return model == nullptr ? 0 : static_cast<long>(model->GetCount());
}

inline std::string cellText(const wxDataViewCtrl& list, long row, int column) {
    wxVariant value;
    rowsModel(list)->GetValueByRow(value, static_cast<unsigned>(row),
                                   static_cast<unsigned>(column));
    return value.GetString().utf8_string();
}

// The first selected row from the top, -1 when none.
inline long selectedRow(const wxDataViewCtrl& list) {
    wxDataViewItemArray items;
    list.GetSelections(items);
    long first = -1;
    for (const wxDataViewItem& item : items) {
        const auto row = static_cast<long>(rowsModel(list)->GetRow(item));
        first = first == -1 ? row : std::min(first, row);
    }
    return first;
}

// The texts the list shows, row by row.
inline std::vector<std::vector<std::string>> rowTexts(const wxDataViewCtrl& list) {
    std::vector<std::vector<std::string>> rows;
    const auto* model = rowsModel(list);
    for (long row = 0; row < rowCount(list); ++row) {
        auto& cells = rows.emplace_back();
        for (unsigned c = 0; c < list.GetColumnCount(); ++c) {
            wxVariant value;
            model->GetValueByRow(value, static_cast<unsigned>(row), c);
            cells.push_back(value.GetString().utf8_string());
        }
    }
    return rows;
}

// Selects only this row and tells the list's owner, as a click on the row does.
inline void clickRow(wxDataViewCtrl& list, long row) {
    const wxDataViewItem item = rowsModel(list)->GetItem(static_cast<unsigned>(row));
    list.UnselectAll();
    list.Select(item);
    wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, &list, item);
    list.ProcessWindowEvent(event);
}

}  // namespace tarnel::test
