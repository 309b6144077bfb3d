/*
 * Turns a menu resource into flat D-Bus menu items. Only the first pop-up is used; each item keeps
 * its command as its id and gets a label with '&' mnemonics rewritten as '_' ones.
 */
#include "app/tray/DbusMenuItems.h"

namespace tarnel {

std::string dbusMenuLabel(std::string_view text) {
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            label += "__";
        } else if (text[i] != '&') {
            label += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            label += '&';
            ++i;
        } else if (i + 1 < text.size()) {
            label += '_';
        }
    }
    return label;
}

std::vector<DbusMenuItem> dbusMenuItems(const res::MenuTemplate& menu) {
    std::vector<DbusMenuItem> items;
    if (!menu.popups.empty()) {
        for (const auto& item : menu.popups.front().items) {
            items.push_back({item.command, dbusMenuLabel(item.text)});
        }
    }
    return items;
}

}  // namespace tarnel
