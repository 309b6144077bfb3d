// One tray icon as a StatusNotifierItem: its own bus connection (a bus name has one object tree,
// and every item must be /StatusNotifierItem; hosts and Qt give each item a connection too), its
// well-known name, the item object and its menu. Everything runs on the main loop.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tray/DbusMenu.h"
#include "app/tray/TrayLook.h"

namespace tarnel {

// The tray pictures as the bus carries them (an array of width, height and ARGB32 bytes at each
// size), made once per picture and kept, as a host reads them again at every change.
class SniPixmaps {
  public:
    explicit SniPixmaps(std::function<ui::IconImage(int)> picture);
    ~SniPixmaps();
    SniPixmaps(const SniPixmaps&) = delete;
    SniPixmaps& operator=(const SniPixmaps&) = delete;

    // Picture `number` as "a(iiay)"; owned by this object.
    GVariant* Pixmap(int number);

  private:
    std::function<ui::IconImage(int)> picture_;
    std::map<int, GVariant*> made_;
};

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

    // Takes the new look; tells hosts only of what changed.
    void Show(const SniLook& look);

  private:
    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer self);

    GVariant* Property(std::string_view name) const;
    void OnConnected(GDBusConnection* connection);
    void RequestName();

    std::string busName_;
    const std::string id_;
    SniPixmaps& pixmaps_;
    SniLook look_;
    GVariant* toolTip_ = nullptr;  // the look's tooltip as the bus carries it
    std::vector<DbusMenuItem> menuItems_;
    SniItemActions actions_;
    std::function<void()> ready_;
    GCancellable* cancellable_;
    GDBusConnection* connection_ = nullptr;
    bool named_ = false;  // the bus gave this connection the name
    guint registration_ = 0;
    std::unique_ptr<DbusMenuExport> menu_;
};

}  // namespace tarnel
