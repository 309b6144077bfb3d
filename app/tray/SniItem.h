// One tray icon as a StatusNotifierItem: its own bus connection (a bus name has one object tree,
// and every item must be /StatusNotifierItem), its well-known name, the item object and its menu.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tray/DbusMenuItems.h"
#include "app/tray/SniLook.h"

namespace tarnel {

class BusSignals;
class BusThread;
class DbusMenuExport;
class SniPixmaps;
class SniProperties;

// What a host's calls do; each runs after the host has had its answer.
struct SniItemActions {
    std::function<void()> activate;                 // a click, a double click
    std::function<void(int x, int y)> contextMenu;  // the menu asked for at a screen point
    std::function<void(int command)> menuClicked;   // an item of the exported menu
};

class SniItem {
  public:
    // Connects to the bus at `address` in the background; `ready` is called once the item is
    // exported under a name of its own, and never when that failed.
    SniItem(const std::string& address, std::string id, SniPixmaps& pixmaps, SniLook look,
            std::vector<DbusMenuItem> menu, SniItemActions actions, std::function<void()> ready);
    // Releases the name in the background, which ends the item's registration.
    ~SniItem();
    SniItem(const SniItem&) = delete;
    SniItem& operator=(const SniItem&) = delete;

    bool Ready() const { return named_; }
    const std::string& BusName() const { return busName_; }

    // Asks the watcher to show the item; `done` is called on its answer, whatever it was.
    void Register(std::function<void()> done);

    // Takes the new look; tells hosts only of what changed, through `signals`.
    void Show(const SniLook& look, BusSignals& signals);

  private:
    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer self);

    void OnConnected(GDBusConnection* connection);
    void RequestName();

    std::string busName_;
    SniPixmaps& pixmaps_;
    SniLook look_;
    std::shared_ptr<SniProperties> properties_;
    std::vector<DbusMenuItem> menuItems_;
    SniItemActions actions_;
    std::function<void()> ready_;
    GCancellable* cancellable_;
    GDBusConnection* connection_ = nullptr;
    bool named_ = false;  // the bus gave this connection the name
    std::unique_ptr<BusThread> busThread_;
    guint registration_ = 0;
    guint propertyReads_ = 0;
    std::unique_ptr<DbusMenuExport> menu_;
};

}  // namespace tarnel
