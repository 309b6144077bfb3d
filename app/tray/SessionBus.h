// The session bus as the tray reaches it: an address only where a bus really is, connections of
// the tray's own that neither block nor end the program when the bus goes away, calls whose
// answers never reach an owner that is gone, and the watch on its StatusNotifierItem host.
// Nothing here waits for the bus: a bus that stops answering must not stop the window.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "app/tray/TrayLook.h"

namespace tarnel {

// DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in XDG_RUNTIME_DIR when there is one;
// empty when neither, so that no bus is ever started on the program's behalf.
std::string sessionBusAddress();

// Connects to the bus at `address` in the background; `done` gets the new connection (owned by
// the caller) or null when none could be made. Never called once `cancellable` is cancelled.
void connectToBus(const std::string& address, GCancellable* cancellable,
                  std::function<void(GDBusConnection*)> done);

// Calls a method in the background; `done` gets the reply (borrowed) or null on an error. Never
// called once `cancellable` is cancelled.
void callMethod(GDBusConnection* connection, const char* destination, const char* path,
                const char* interface, const char* method, GVariant* parameters,
                GCancellable* cancellable, std::function<void(GVariant*)> done);

// Gives up the bus name `name` of `connection` and closes the connection, in the background: each
// name once the bus has answered for the one given up before it, so that the bus's other clients
// learn of them in that order. Takes over the caller's reference to the connection.
void releaseNameAndClose(GDBusConnection* connection, std::string name);

// Follows the bus's StatusNotifierItem watcher: whether it is there and says a host is
// registered, through the watcher's coming, going and restarting and the bus dropping away.
class SniHostWatch {
  public:
    // Starts asking at once; `changed` is called, from the main loop, whenever State() changes.
    explicit SniHostWatch(std::function<void()> changed);
    ~SniHostWatch();
    SniHostWatch(const SniHostWatch&) = delete;
    SniHostWatch& operator=(const SniHostWatch&) = delete;

    SniHost State() const { return state_; }
    // The bus the watch reached, for the items' own connections.
    const std::string& Address() const { return address_; }

    // A bus that has not answered yet counts as one without a host from now on; a later answer
    // still counts.
    void StopWaiting();

  private:
    void OnConnected(GDBusConnection* connection);
    void Ask();
    void Set(SniHost state);

    std::function<void()> changed_;
    std::string address_;
    SniHost state_ = SniHost::Unknown;
    GCancellable* cancellable_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    gulong closedHandler_ = 0;
    guint nameWatch_ = 0;
    guint hostRegistered_ = 0;
    guint hostUnregistered_ = 0;
    unsigned question_ = 0;  // only the latest question's answer counts
};

}  // namespace tarnel
