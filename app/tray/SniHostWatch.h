// Follows the session bus's StatusNotifierItem watcher: whether it is there and says a host is
// registered, through the watcher's coming, going and restarting and the bus dropping away.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "app/tray/TrayBackEnd.h"

namespace tarnel {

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
