/*
 * Acts as the StatusNotifierWatcher on its own connection to a test bus. It exports the watcher
 * interface, records item registrations, notes when a registered name loses its owner, and logs
 * every StatusNotifierItem signal by sender. The constructor sets up the object and both
 * subscriptions, and Start then claims the watcher name. All callbacks reach the watcher through
 * the this pointer given as user data. Call runs the default main context until its reply comes,
 * and in doing so it also dispatches these callbacks.
 */
#include "tests/app/tray/TestWatcher.h"

#include <algorithm>

#include "tests/app/tray/PrivateBus.h"

namespace tarnel::test {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

constexpr const char* kWatcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

// Calls a method of the bus daemon itself and blocks for up to 10 seconds; the result is null on
// any error, since no error is collected.
GVariant* callSync(GDBusConnection* connection, const char* method, GVariant* parameters) {
    return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
}

}  // namespace

TestWatcher::TestWatcher(const std::string& address) {
    connection_ = openBusConnection(address);
    if (connection_ == nullptr) {
        return;
    }
    // The node info and vtable are static, built once and shared by every watcher, because each
    // watcher's state arrives through the user-data pointer.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
           const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
           gpointer data) {
            auto* self = static_cast<TestWatcher*>(data);
            // Only item registration has an effect; RegisterStatusNotifierHost and any other
            // method get an empty reply.
            if (std::string_view(method) == "RegisterStatusNotifierItem") {
                const gchar* service = nullptr;
                g_variant_get(parameters, "(&s)", &service);
                // Given a path rather than a name, the item lives at that path of the sender.
                const std::string name = service[0] == '/' ? sender : service;
                // Duplicates are not checked, so a name registered twice appears twice and is
                // announced twice.
                self->registered_.push_back(name);
                g_dbus_connection_emit_signal(connection, nullptr, kWatcherPath, kWatcher,
                                              "StatusNotifierItemRegistered",
                                              g_variant_new("(s)", name.c_str()), nullptr);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
           GError**, gpointer data) -> GVariant* {
            auto* self = static_cast<TestWatcher*>(data);
            const std::string_view name = property;
            if (name == "IsStatusNotifierHostRegistered") {
                return g_variant_new_boolean(self->host_);
            }
            if (name == "ProtocolVersion") {
                return g_variant_new_int32(0);
            }
            // Every property other than the two above falls through to here, so the item list
            // holds the registered names not yet in ended_.
            GVariantBuilder items;
            g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
            for (const auto& item : self->registered_) {
                if (std::find(self->ended_.begin(), self->ended_.end(), item) ==
                    self->ended_.end()) {
                    g_variant_builder_add(&items, "s", item.c_str());
                }
            }
            return g_variant_builder_end(&items);
        },
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(connection_, kWatcherPath, node->interfaces[0],
                                                &vtable, this, nullptr, nullptr);
    nameChanges_ = g_dbus_connection_signal_subscribe(
        connection_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
            auto* self = static_cast<TestWatcher*>(data);
            const gchar* name = nullptr;
            const gchar* newOwner = nullptr;
            // The arguments are name, old owner and new owner; passing null skips the old owner.
            g_variant_get(parameters, "(&s&s&s)", &name, nullptr, &newOwner);
            // An empty new owner means the name vanished. Only registered names are recorded as
            // ended.
            if (*newOwner == '\0' && std::find(self->registered_.begin(), self->registered_.end(),
                                               name) != self->registered_.end()) {
                self->ended_.push_back(name);
            }
        },
        this, nullptr);
    // Matches every item-interface signal from any sender and path. The sender is the bus's unique
    // name, which is why Signals compares against the service's current owner.
    itemSignals_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.kde.StatusNotifierItem", nullptr, nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* member,
           GVariant*, gpointer data) {
            auto* self = static_cast<TestWatcher*>(data);
            self->signals_.emplace_back(sender, member);
            const std::string_view change = member;
            // Only after ReadChanges has set a callback do NewIcon and NewToolTip start a read of
            // IconPixmap or ToolTip.
            if (self->readChanges_ && (change == "NewIcon" || change == "NewToolTip")) {
                self->ReadInBackground(sender, change == "NewIcon" ? "IconPixmap" : "ToolTip");
            }
        },
        this, nullptr);
}

TestWatcher::~TestWatcher() {
    if (connection_ != nullptr) {
        g_dbus_connection_signal_unsubscribe(connection_, itemSignals_);
        g_dbus_connection_signal_unsubscribe(connection_, nameChanges_);
        g_dbus_connection_unregister_object(connection_, object_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

bool TestWatcher::Start() {
    if (connection_ == nullptr) {
        return false;
    }
    GVariant* reply = callSync(connection_, "RequestName", g_variant_new("(su)", kWatcher, 4u));
    guint32 result = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
    }
    // A failed call leaves result 0, so Start returns false.
    return result == 1;  // primary owner
}

void TestWatcher::Stop() {
    // The reply is only freed; whether the name was held is not checked.
    if (GVariant* reply = callSync(connection_, "ReleaseName", g_variant_new("(s)", kWatcher))) {
        g_variant_unref(reply);
    }
}

void TestWatcher::SetHost(bool registered) {
    // host_ is set before the signal, so a host that reacts by reading
    // IsStatusNotifierHostRegistered sees the new value.
    host_ = registered;
    g_dbus_connection_emit_signal(
        connection_, nullptr, kWatcherPath, kWatcher,
        registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr,
        nullptr);
}

// The empty string stands for a name with no owner or a failed call.
std::string TestWatcher::Owner(const std::string& service) const {
    std::string owner;
    if (GVariant* reply =
            callSync(connection_, "GetNameOwner", g_variant_new("(s)", service.c_str()))) {
        const gchar* name = nullptr;
        g_variant_get(reply, "(&s)", &name);
        owner = name;
        g_variant_unref(reply);
    }
    return owner;
}

int TestWatcher::Signals(const std::string& service, const std::string& member) const {
    const std::string owner = Owner(service);
    // Because senders are stored as unique names, only the current owner's signals count; those
    // sent by an earlier owner of the same service do not.
    return static_cast<int>(std::count(signals_.begin(), signals_.end(), std::pair{owner, member}));
}

GVariant* TestWatcher::Call(const std::string& service, const char* path, const char* interface,
                            const char* method, GVariant* parameters) {
    // The item answers from this thread's main loop, so the call is waited for by running it.
    struct Answer {
        bool done = false;
        GVariant* reply = nullptr;
    } answer;
    g_dbus_connection_call(
        connection_, service.c_str(), path, interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<Answer*>(data);
            a->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            a->done = true;
        },
        &answer);
    while (!answer.done) {
        // Each pass blocks until some source is ready and may dispatch other callbacks first. A
        // timeout or error still ends the wait within 10 seconds, with a null reply.
        g_main_context_iteration(nullptr, TRUE);
    }
    return answer.reply;
}

void TestWatcher::ReadInBackground(const std::string& sender, const char* property) {
    g_dbus_connection_call(
        connection_, sender.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", property), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer self) {
            // Only an answered Get calls readChanges_, so the count of reads matches the changes
            // actually read.
            if (GVariant* reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
                g_variant_unref(reply);
                static_cast<TestWatcher*>(self)->readChanges_();
            }
        },
        this);
}

GVariant* TestWatcher::Property(const std::string& service, const char* path, const char* interface,
                                const char* property) {
    // Properties.Get wraps the value in a variant. (v) unpacks it, the reply is dropped, and the
    // caller owns the value returned.
    GVariant* reply = Call(service, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", interface, property));
    if (reply == nullptr) {
        return nullptr;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

}  // namespace tarnel::test
