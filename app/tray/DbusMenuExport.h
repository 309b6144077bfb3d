// A flat menu exported on the bus as a com.canonical.dbusmenu object, the way StatusNotifierItem
// hosts read and drive an item's menu.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <vector>

#include "app/tray/DbusMenuItems.h"

namespace tarnel {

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
