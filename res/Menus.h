// Menus 135 (process list context menu) and 136 (tray menu).
#pragma once

#include "res/Resource.h"
#include "res/Templates.h"

namespace tarnel::res {

// The process list's context menu; with View Virtual Memory first, one Down and Return from the
// keyboard opens the inspector.
inline constexpr MenuItemTemplate kProcessMenuItems[] = {
    {ID_VIEW_VIRTUAL_MEMORY, "View Virtual Memory"},
    {ID_EXIT_PROCESS, "Exit Process"},
};
inline constexpr PopupTemplate kProcessMenuPopups[] = {{"Process", kProcessMenuItems}};
inline constexpr MenuTemplate kProcessMenu{IDR_PROCESS_MENU, kProcessMenuPopups};

// Each menu is a list of popups, each holding its items; the tray menu has a single popup whose
// only item is Exit.
inline constexpr MenuItemTemplate kTrayMenuItems[] = {{ID_TRAY_EXIT, "Exit"}};
inline constexpr PopupTemplate kTrayMenuPopups[] = {{"Tray", kTrayMenuItems}};
inline constexpr MenuTemplate kTrayMenu{IDR_TRAY_MENU, kTrayMenuPopups};

}  // namespace tarnel::res
