/*
 * Keeps State() in step with whether the session bus's StatusNotifierWatcher runs and reports a
 * registered host. The constructor connects in the background. Once connected, the name watch and
 * both host signals lead to Ask, which fetches the watcher's IsStatusNotifierHostRegistered
 * property. Set reports each real change through changed_. The watcher vanishing or the connection
 * closing sets Absent directly, and question_ lets only the newest answer count.
 */
#include "app/tray/SniHostWatch.h"

#include "app/tray/SessionBus.h"

namespace tarnel {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

}  // namespace

SniHostWatch::SniHostWatch(std::function<void()> changed)
    : changed_(std::move(changed)), address_(sessionBusAddress()) {
    if (address_.empty()) {
        // With no bus at all the state is final at once, and changed_ is not called from the
        // constructor.
        state_ = SniHost::Absent;
        return;
    }
    cancellable_ = g_cancellable_new();
    connectToBus(address_, cancellable_,
                 [this](GDBusConnection* connection) { OnConnected(connection); });
}

SniHostWatch::~SniHostWatch() {
    if (cancellable_ != nullptr) {
        // Cancelled first, so callbacks that capture this are skipped once it is gone.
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
        // No connection could be made: the watch settles on Absent and never retries.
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
    // GIO calls one of the two handlers soon after this, so the Unknown state is resolved either
    // by an Ask or by Absent.
    nameWatch_ = g_bus_watch_name_on_connection(
        connection_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
            static_cast<SniHostWatch*>(self)->Ask();
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            auto* watch = static_cast<SniHostWatch*>(self);
            ++watch->question_;
            watch->Set(SniHost::Absent);
        },
        this, nullptr);
}

void SniHostWatch::Ask() {
    // Example: question 3 is sent, then the watcher vanishes and the counter becomes 4. When the
    // answer to 3 arrives, it is dropped.
    const unsigned question = ++question_;
    callMethod(connection_, kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), cancellable_,
               [this, question](GVariant* reply) {
                   if (question != question_) {
                       return;
                   }
                   bool present = false;
                   // An error, a reply of another type or a non-boolean value all count as no
                   // host.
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
    // Repeats of the same state, such as two Absent in a row, call changed_ no more than once.
    if (state != state_) {
        state_ = state;
        changed_();
    }
}

}  // namespace tarnel
