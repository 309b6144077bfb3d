// The inspector's lists: their columns, and texts between the inspector's byte strings and the
// controls. Module paths and names are bytes that need not be UTF-8; they show with their stray
// bytes mapped and read back unchanged, so a saved map holds the bytes the process reported.
#pragma once

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/string.h>

#include <span>
#include <string>
#include <string_view>

#include "inspector/core/HeapCells.h"
#include "inspector/core/MapCells.h"

namespace tarnel::inspector {

struct Column {
    const char* heading;
    wxListColumnFormat format;
    int width;         // pixels
    bool hex = false;  // shows addresses or sizes
};

inline constexpr Column kMapColumns[kMapColumnCount] = {
    {"No.", wxLIST_FORMAT_RIGHT, 40},         {"Address", wxLIST_FORMAT_CENTRE, 90, true},
    {"Size", wxLIST_FORMAT_CENTRE, 90, true}, {"State", wxLIST_FORMAT_CENTRE, 100},
    {"Protect", wxLIST_FORMAT_CENTRE, 140},   {"Type", wxLIST_FORMAT_CENTRE, 110},
    {"Heap", wxLIST_FORMAT_CENTRE, 45},
};

inline constexpr Column kHeapEntryColumns[kHeapEntryColumnCount] = {
    {"No.", wxLIST_FORMAT_RIGHT, 40},         {"Address", wxLIST_FORMAT_CENTRE, 90, true},
    {"Size", wxLIST_FORMAT_CENTRE, 90, true}, {"Fixed", wxLIST_FORMAT_CENTRE, 40},
    {"Free", wxLIST_FORMAT_CENTRE, 40},       {"Moveable", wxLIST_FORMAT_CENTRE, 65},
    {"Lock", wxLIST_FORMAT_CENTRE, 40},
};

// Adds grid lines and inserts the columns.
void insertColumns(wxListCtrl& list, std::span<const Column> columns);

// Addresses above 4 GB take more digits than their columns' widths hold: those columns widen to
// their widest text, and never become narrower than their own widths.
void fitHexColumns(wxListCtrl& list, std::span<const Column> columns);

// Lines too wide for the list box beside its scroll bar are shown smaller, down to a readable
// size, starting again from `font`.
void fitLines(wxListBox& list, const wxFont& font);

wxString shown(std::string_view bytes);
std::string bytesOf(const wxString& text);

// Inserts row `index` with one cell per text.
void insertRow(wxListCtrl& list, long index, std::span<const std::string> cells);

// The first selected row, searching from the top; -1 when none.
long firstSelected(const wxListCtrl& list);

}  // namespace tarnel::inspector
