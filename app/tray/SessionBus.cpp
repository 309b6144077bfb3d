/*
 * Finds the session bus without starting one, opens private connections and calls methods on them
 * in the background, and gives up names one at a time before closing. Each background call keeps
 * its callback in a heap Pending that holds its own reference to the caller's cancellable. An
 * owner that cancels and drops that cancellable before the answer comes is therefore never called
 * back. Releases share one process-wide queue whose front is the call in flight; each answer
 * closes that connection and sends the next.
 */
#include "app/tray/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <deque>

namespace tarnel {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// What a background call carries to its answer.
template <typename Result>
struct Pending {
    // Its own reference keeps Cancelled() working after the owner has cancelled and dropped the
    // cancellable.
    GCancellable* cancellable;
    // Called only while Cancelled() is false, since it may capture an owner that is gone.
    std::function<void(Result)> done;

    Pending(GCancellable* c, std::function<void(Result)> d)
        : cancellable(c != nullptr ? G_CANCELLABLE(g_object_ref(c)) : nullptr),
          done(std::move(d)) {}
    ~Pending() {
        if (cancellable != nullptr) {
            g_object_unref(cancellable);
        }
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    bool Cancelled() const {
        return cancellable != nullptr && g_cancellable_is_cancelled(cancellable);
    }
};

// The connection reference is the one releaseNameAndClose took over; it is dropped once the bus
// answers.
struct Release {
    GDBusConnection* connection;
    std::string name;
};

// The names still to give up, the first one asked of the bus.
std::deque<Release>& releases() {
    // The front entry is the one whose ReleaseName call is in flight; the others wait behind it.
    static std::deque<Release> queue;
    return queue;
}

// Needs a non-empty queue. No cancellable is passed, so the call always completes and its callback
// always pops the entry it was sent for.
void releaseFirst() {
    const Release& first = releases().front();
    g_dbus_connection_call(
        first.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", first.name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            // Whatever the answer, the name goes with the connection at the latest.
            if (GVariant* reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
                g_variant_unref(reply);
            }
            auto& queue = releases();
            g_dbus_connection_close(queue.front().connection, nullptr, nullptr, nullptr);
            g_object_unref(queue.front().connection);
            queue.pop_front();
            // Example: A then B are released. B waits until A's answer has closed and popped A,
            // and only then is B's call sent.
            if (!queue.empty()) {
                releaseFirst();
            }
        },
        nullptr);
}

}  // namespace

std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat status {};
        // Only an existing socket counts, so a missing bus gives an empty address, not one that
        // fails to connect.
        if (::stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return {};
}

void connectToBus(const std::string& address, GCancellable* cancellable,
                  std::function<void(GDBusConnection*)> done) {
    // Freed in the callback, which GIO runs once whether the connect succeeded, failed or was
    // cancelled.
    auto* pending = new Pending<GDBusConnection*>(cancellable, std::move(done));
    // The flags make a private connection that authenticates as a client and registers itself with
    // the bus, so it can call methods and own names at once.
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* self = static_cast<Pending<GDBusConnection*>*>(data);
            GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, nullptr);
            // A connection finished after cancellation has no one left to take it, so it is
            // dropped here.
            if (self->Cancelled()) {
                if (connection != nullptr) {
                    g_object_unref(connection);
                }
            } else {
                // done takes over the connection, or gets null on any failure; the error itself is
                // discarded.
                self->done(connection);
            }
            delete self;
        },
        pending);
}

void callMethod(GDBusConnection* connection, const char* destination, const char* path,
                const char* interface, const char* method, GVariant* parameters,
                GCancellable* cancellable, std::function<void(GVariant*)> done) {
    auto* pending = new Pending<GVariant*>(cancellable, std::move(done));
    // NO_AUTO_START makes a call to a service that is not running fail instead of starting it; -1
    // is the default timeout.
    g_dbus_connection_call(
        connection, destination, path, interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* self = static_cast<Pending<GVariant*>*>(data);
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (!self->Cancelled()) {
                self->done(reply);
            }
            // The reply is unreferenced right after done, so done must take a reference of its own
            // to keep any part of it.
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
            delete self;
        },
        pending);
}

void releaseNameAndClose(GDBusConnection* connection, std::string name) {
    auto& queue = releases();
    queue.push_back({connection, std::move(name)});
    // Only a push onto an empty queue sends a call; otherwise the running callback reaches this
    // entry in turn.
    if (queue.size() == 1) {
        releaseFirst();
    }
}

SniHostWatch::SniHostWatch(std::function<void()> changed)
    : changed_(std::move(changed)), address_(sessionBusAddress()) {
    if (address_.empty()) {
        // Set directly, so changed_ is never called from inside the constructor.
        state_ = SniHost::Absent;
        return;
    }
    cancellable_ = g_cancellable_new();
    connectToBus(address_, cancellable_,
                 [this](GDBusConnection* connection) { OnConnected(connection); });
}

SniHostWatch::~SniHostWatch() {
    if (cancellable_ != nullptr) {
        // Cancelling first keeps the connect and Get callbacks, which capture this, from running
        // once it is gone.
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (connection_ != nullptr) {
        g_bus_unwatch_name(nameWatch_);
        g_dbus_connection_signal_unsubscribe(connection_, hostRegistered_);
        g_dbus_connection_signal_unsubscribe(connection_, hostUnregistered_);
        g_signal_handler_disconnect(connection_, closedHandler_);
        g_object_unref(connection_);
    }
}

void SniHostWatch::StopWaiting() {
    if (state_ == SniHost::Unknown) {
        Set(SniHost::Absent);
    }
}

void SniHostWatch::OnConnected(GDBusConnection* connection) {
    if (connection == nullptr) {
        Set(SniHost::Absent);
        return;
    }
    connection_ = connection;
    closedHandler_ = g_signal_connect(
        connection_, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer self) {
            static_cast<SniHostWatch*>(self)->Set(SniHost::Absent);
        }),
        this);
    // Any sender: a signal only makes the watch ask the watcher itself again.
    const auto ask = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant*, gpointer self) { static_cast<SniHostWatch*>(self)->Ask(); };
    hostRegistered_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, kWatcher, "StatusNotifierHostRegistered", kWatcherPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, ask, this, nullptr);
    hostUnregistered_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, kWatcher, "StatusNotifierHostUnregistered", kWatcherPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, ask, this, nullptr);
    nameWatch_ = g_bus_watch_name_on_connection(
        connection_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
            static_cast<SniHostWatch*>(self)->Ask();
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            auto* watch = static_cast<SniHostWatch*>(self);
            // Bumping the counter drops the answer to any Get still on its way from the watcher
            // that left.
            ++watch->question_;
            watch->Set(SniHost::Absent);
        },
        this, nullptr);
}

void SniHostWatch::Ask() {
    const unsigned question = ++question_;
    callMethod(connection_, kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), cancellable_,
               [this, question](GVariant* reply) {
                   if (question != question_) {
                       return;
                   }
                   bool present = false;
                   if (reply != nullptr && g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) {
                       GVariant* value = nullptr;
                       g_variant_get(reply, "(v)", &value);
                       present = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                                 g_variant_get_boolean(value) != FALSE;
                       g_variant_unref(value);
                   }
                   Set(present ? SniHost::Present : SniHost::Absent);
               });
}

void SniHostWatch::Set(SniHost state) {
    if (state != state_) {
        state_ = state;
        changed_();
    }
}

}  // namespace tarnel
