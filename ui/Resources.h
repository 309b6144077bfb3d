// The program's resources as wx objects: icons, strings and menus.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/string.h>

#include <memory>

#include "res/Templates.h"
#include "ui/IconImage.h"

namespace tarnel::ui {

wxBitmap ToBitmap(const IconImage& image);
wxIcon ToIcon(const IconImage& image);

// Icon `number` (the application icon, 128); an empty icon for a number the program has not.
wxIcon ResourceIcon(int number);

// String `id` of the string table; empty when the table has none.
wxString ResourceString(int id);

// The window id that stands for a menu command: wx menu items take ids below 0x7fff, so the
// commands from 0x8000 up (32771...) move down by 0x4000. Handlers bind this id.
constexpr int CommandId(int command) {
    return command >= 0x8000 ? command - 0x4000 : command;
}

// The menu's first pop-up, as the framework's pop-up menus take it; items carry CommandId.
std::unique_ptr<wxMenu> MakePopupMenu(const res::MenuTemplate& menu);

}  // namespace tarnel::ui
