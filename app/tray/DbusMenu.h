// The tray menu as StatusNotifierItem hosts read and drive it: a flat com.canonical.dbusmenu
// object on the item's own connection.
#pragma once

#include <gio/gio.h>

#include <functional>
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

// Exported here rather than by libdbusmenu-glib: that cannot be given a connection, and exports on
// the process's shared session connection instead of the item's own.
class DbusMenuExport {
  public:
    // Exported at `path` until destroyed; a host's "clicked" on an item calls `clicked` with the
    // item's id, after the host has had its answer.
    DbusMenuExport(GDBusConnection* connection, const char* path, std::vector<DbusMenuItem> items,
                   std::function<void(int)> clicked);
    ~DbusMenuExport();
    DbusMenuExport(const DbusMenuExport&) = delete;
    DbusMenuExport& operator=(const DbusMenuExport&) = delete;

  private:
    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer);

    const DbusMenuItem* Find(int id) const;
    GVariant* Properties(int id, GVariant* names) const;
    GVariant* Node(int id, bool withChildren, GVariant* names) const;

    GDBusConnection* connection_;
    std::vector<DbusMenuItem> items_;
    std::function<void(int)> clicked_;
    guint registration_ = 0;
};

}  // namespace tarnel
