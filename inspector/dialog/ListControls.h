// The inspector's lists: their columns, and texts between the inspector's byte strings and the
// controls. Module paths and names are bytes that need not be UTF-8; they show with their stray
// bytes mapped and read back unchanged, so a saved map holds the bytes the process reported.
#pragma once

#include <wx/listbox.h>
#include <wx/string.h>
#include <wx/window.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspector/core/HeapCells.h"
#include "inspector/core/MapCells.h"
#include "ui/VirtualList.h"

namespace tarnel::inspector {

inline constexpr ui::ListColumn kMapColumns[kMapColumnCount] = {
    {"No.", 40, wxALIGN_RIGHT},
    {"Address", 90, wxALIGN_CENTRE_HORIZONTAL},
    {"Size", 90, wxALIGN_CENTRE_HORIZONTAL},
    {"State", 100, wxALIGN_CENTRE_HORIZONTAL},
    {"Protect", 140, wxALIGN_CENTRE_HORIZONTAL},
    {"Type", 110, wxALIGN_CENTRE_HORIZONTAL},
    {"Heap", 45, wxALIGN_CENTRE_HORIZONTAL},
};

inline constexpr ui::ListColumn kHeapEntryColumns[kHeapEntryColumnCount] = {
    {"No.", 40, wxALIGN_RIGHT},
    {"Address", 90, wxALIGN_CENTRE_HORIZONTAL},
    {"Size", 90, wxALIGN_CENTRE_HORIZONTAL},
    {"Fixed", 40, wxALIGN_CENTRE_HORIZONTAL},
    {"Free", 40, wxALIGN_CENTRE_HORIZONTAL},
    {"Moveable", 65, wxALIGN_CENTRE_HORIZONTAL},
    {"Lock", 40, wxALIGN_CENTRE_HORIZONTAL},
};

// Room between a cell's text and its edges.
inline constexpr int kCellMargin = 12;

// The columns that show addresses and sizes in both lists.
inline constexpr std::array<int, 2> kHexColumns = {1, 2};

// Addresses above 4 GB take more digits than their columns' widths hold: those columns widen to
// their longest text, and never become narrower than their own widths.
template <class Row>
void fitHexColumns(ui::VirtualList& shown, const wxWindow& list,
                   std::span<const ui::ListColumn> columns, const std::vector<Row>& rows) {
    for (const int c : kHexColumns) {
        const auto column = static_cast<std::size_t>(c);
        const std::string* longest = nullptr;
        for (const Row& row : rows) {
            if (longest == nullptr || row[column].size() > longest->size()) {
                longest = &row[column];
            }
        }
        const int needed = longest == nullptr ? 0 : list.GetTextExtent(*longest).x + kCellMargin;
        shown.SetColumnWidth(c, std::max(needed, columns[column].width));
    }
}

// Lines too wide for the list box beside its scroll bar are shown smaller, down to a readable
// size, starting again from `font`.
void fitLines(wxListBox& list, const wxFont& font);

wxString shown(std::string_view bytes);
std::string bytesOf(const wxString& text);

}  // namespace tarnel::inspector
