// Signals of one update, sent from the bus connections' own thread. GDBus reads and writes every
// connection on a thread of its own and wakes that thread for each message another thread sends;
// the wake-ups, and the locks the two threads then contend for, cost more than the messages. An
// update's signals handed over in one piece wake it once.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <vector>

namespace tarnel {

// Learns which thread runs a connection's messages: GDBus runs its filters there, and the first
// message that passes tells.
class BusThread {
  public:
    explicit BusThread(GDBusConnection* connection);
    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    // That thread's main context; null until a message of the connection has passed.
    GMainContext* Context() const;

  private:
    struct Noted;

    GDBusConnection* connection_;
    std::shared_ptr<Noted> noted_;  // shared with the filter, which may outlive its removal
    guint filter_;
};

class BusSignals {
  public:
    BusSignals() = default;
    // Sends what was not sent.
    ~BusSignals();
    BusSignals(const BusSignals&) = delete;
    BusSignals& operator=(const BusSignals&) = delete;

    // The signal `member` without arguments, of `interface` at `path` (names that live as long as
    // the program), on `connection`, whose messages run on `thread`.
    void Add(GDBusConnection* connection, const BusThread& thread, const char* path,
             const char* interface, const char* member);

    // Hands the signals added to the bus thread; sends them from here while that thread is not
    // known, or when they belong to more than one.
    void Send();

  private:
    struct Signal {
        GDBusConnection* connection;  // referenced
        const char* path;
        const char* interface;
        const char* member;
    };
    std::vector<Signal> signals_;
    GMainContext* thread_ = nullptr;
    bool onOneThread_ = true;
};

}  // namespace tarnel
