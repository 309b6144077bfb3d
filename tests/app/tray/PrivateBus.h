// A session bus of the test's own: a private dbus-daemon whose address the process sees in
// DBUS_SESSION_BUS_ADDRESS while the object lives.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace tarnel::test {

// Sets or clears an environment variable, and puts back its old value at the end.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// No session bus at all: neither an address nor a user's bus socket to fall back on.
struct NoSessionBus {
    ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};
};

// A connection of the caller's own to the bus at `address`, made at once; null when none.
GDBusConnection* openBusConnection(const std::string& address);

class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Started() const { return !address_.empty(); }
    const std::string& Address() const { return address_; }
    // Ends the daemon: every connection to it drops.
    void Stop();
    // Stops the daemon in its tracks and lets it go on: its clients' connections stay, unanswered.
    void Pause();
    void Resume();

  private:
    pid_t pid_ = 0;
    std::string address_;
    std::optional<ScopedEnv> env_;
};

}  // namespace tarnel::test
