// A StatusNotifierItem watcher and host on a test's bus, doing what a panel does: it takes the
// items' registrations, reads their properties, calls their methods and hears their signals.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnel::test {

class TestWatcher {
  public:
    explicit TestWatcher(const std::string& address);
    ~TestWatcher();
    TestWatcher(const TestWatcher&) = delete;
    TestWatcher& operator=(const TestWatcher&) = delete;

    // Takes or gives up the watcher's name, as a panel's start and end do; false when it failed.
    bool Start();
    void Stop();
    // Whether the watcher says a host is registered, announced as a watcher announces it.
    void SetHost(bool registered);

    // The item names registered and those whose owner went away since, each in order.
    const std::vector<std::string>& Registered() const { return registered_; }
    const std::vector<std::string>& Ended() const { return ended_; }
    // How often the owner of `service` sent the item signal `member` so far.
    int Signals(const std::string& service, const std::string& member) const;

    // From now on reads the picture or tooltip an item says has changed, as a panel does, and
    // calls `read` at each answer.
    void ReadChanges(std::function<void()> read) { readChanges_ = std::move(read); }

    // A property of an item's object; null when it could not be read. Owned by the caller.
    GVariant* Property(const std::string& service, const char* path, const char* interface,
                       const char* property);
    // A method call; the reply (owned by the caller) or null on an error.
    GVariant* Call(const std::string& service, const char* path, const char* interface,
                   const char* method, GVariant* parameters);

  private:
    std::string Owner(const std::string& service) const;
    void ReadInBackground(const std::string& sender, const char* property);

    GDBusConnection* connection_ = nullptr;
    guint object_ = 0;
    guint nameChanges_ = 0;
    guint itemSignals_ = 0;
    bool host_ = true;
    std::function<void()> readChanges_;
    std::vector<std::string> registered_;
    std::vector<std::string> ended_;
    std::vector<std::pair<std::string, std::string>> signals_;  // sender, member
};

}  // namespace tarnel::test
