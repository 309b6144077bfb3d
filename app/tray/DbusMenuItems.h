// A menu resource as the items of an exported D-Bus menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "res/Templates.h"

namespace tarnel {

struct DbusMenuItem {
    int id;  // the item's command
    std::string label;
};

// The label with its mnemonic marked as D-Bus menus mark it: "E&xit" gives "E_xit", "&&" a plain
// "&", and a plain "_" is doubled so that it is shown.
std::string dbusMenuLabel(std::string_view text);

// The items of the menu's first pop-up, in order; none when it has no pop-up.
std::vector<DbusMenuItem> dbusMenuItems(const res::MenuTemplate& menu);

}  // namespace tarnel
