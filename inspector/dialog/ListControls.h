// The inspector's lists: their columns, and texts between the inspector's byte strings and the
// controls. Module paths and names are bytes that need not be UTF-8; they show with their stray
// bytes mapped and read back unchanged, so a saved map holds the bytes the process reported.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspector/core/HeapCells.h"
#include "inspector/core/MapRows.h"
#include "inspector/core/RegionTable.h"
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

// The one column of a list box.
inline constexpr ui::ListColumn kLineColumn[1] = {{"", 0, wxALIGN_LEFT}};

inline constexpr ui::ListColumn kHeapEntryColumns[kHeapEntryColumnCount] = {
    {"No.", 40, wxALIGN_RIGHT},
    {"Address", 90, wxALIGN_CENTRE_HORIZONTAL},
    {"Size", 90, wxALIGN_CENTRE_HORIZONTAL},
    {"Fixed", 40, wxALIGN_CENTRE_HORIZONTAL},
    {"Free", 40, wxALIGN_CENTRE_HORIZONTAL},
    {"Moveable", 65, wxALIGN_CENTRE_HORIZONTAL},
    {"Lock", 40, wxALIGN_CENTRE_HORIZONTAL},
};

// Sizes each column to its heading and to the widest of its cells in the rows shown, so that no
// text is cut: an address above 4 GB takes more digits than the column's own width holds, a
// module's name is as long as its file's. A row wider than the list is shown in a smaller size
// of `font`, down to a readable one, so that every column shows without scrolling sideways.
void fitColumns(ui::VirtualList& shown, wxWindow& list, const wxFont& font,
                std::span<const ui::ListColumn> columns, std::size_t rows,
                const std::function<wxString(std::size_t row, int column)>& cell);

// A list box's one column, as wide as the list beside its scroll bar. With `shrink`, lines too
// wide for it are shown smaller, down to a readable size, starting again from `font`; otherwise
// the column widens to the widest line and the list scrolls sideways.
void fitLines(ui::VirtualList& shown, wxWindow& list, const wxFont& font,
              const std::vector<wxString>& lines, bool shrink);

wxString shown(std::string_view bytes);
// A module's line in the module list: its full path.
wxString moduleLine(const Module& module);
std::string bytesOf(const wxString& text);

}  // namespace tarnel::inspector
