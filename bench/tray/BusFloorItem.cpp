/*
 * Implements a bare StatusNotifierItem on a connection of its own. The constructor keeps the two
 * property values, opens the connection, registers an object at /StatusNotifierItem whose only
 * handler is the property getter, asks for the bus name, then registers that name with the
 * watcher. Each read is answered with a new reference to a stored value, so nothing is built per
 * read. Changed sends the two change signals, and the destructor releases what the constructor
 * got.
 */
#include "bench/tray/BusFloorItem.h"

#include <string_view>

#include "tests/app/tray/PrivateBus.h"

namespace tarnel::bench {
namespace {

// The object's path and interface; they must match the XML below for the signals to belong to the
// registered object.
constexpr const char* kPath = "/StatusNotifierItem";
constexpr const char* kInterface = "org.kde.StatusNotifierItem";

// The node is parsed once and kept for the process, shared by both items; interfaces[0] is the
// single interface the XML declares.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
  </interface>
</node>)xml",
                                                                    nullptr);
    return node->interfaces[0];
}

// Blocks for at most 10000 ms and returns null on failure, with the error dropped; a non-null
// reply belongs to the caller, who must unref it.
GVariant* callSync(GDBusConnection* connection, const char* destination, const char* path,
                   const char* interface, const char* method, GVariant* parameters) {
    return g_dbus_connection_call_sync(connection, destination, path, interface, method, parameters,
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
}

}  // namespace

// Only IconPixmap is tested; any other name gets the tooltip. Each read hands out a fresh
// reference, so the stored values keep their own.
GVariant* BusFloorItem::OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer data) {
    const auto* self = static_cast<const BusFloorItem*>(data);
    return g_variant_ref(std::string_view(property) == "IconPixmap" ? self->pixmap_
                                                                    : self->toolTip_);
}

BusFloorItem::BusFloorItem(const std::string& address, const std::string& name, GVariant* pixmap,
                           GVariant* toolTip)
    : pixmap_(g_variant_ref_sink(pixmap)), toolTip_(g_variant_ref_sink(toolTip)) {
    connection_ = test::openBusConnection(address);
    if (connection_ == nullptr) {
        return;
    }
    // Static so it outlives the registration; only the getter is set, so no method calls or
    // property writes are served.
    static const GDBusInterfaceVTable vtable{nullptr, &OnProperty, nullptr, {}};
    // `this` is the handler's data, which is why copying is deleted.
    registration_ = g_dbus_connection_register_object(connection_, kPath, interfaceInfo(), &vtable,
                                                      this, nullptr, nullptr);
    GVariant* owned =
        callSync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name.c_str(), 4u));
    // Only a failed call stops here; the reply's content is not looked at.
    if (owned == nullptr) {
        return;
    }
    g_variant_unref(owned);
    // The watcher is given the bus name, not the path; its reply is dropped.
    GVariant* taken = callSync(connection_, "org.kde.StatusNotifierWatcher",
                               "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               "RegisterStatusNotifierItem", g_variant_new("(s)", name.c_str()));
    if (taken != nullptr) {
        g_variant_unref(taken);
    }
}

BusFloorItem::~BusFloorItem() {
    // With no connection, registration_ is still 0 and nothing was registered, so only the values
    // are released.
    if (connection_ != nullptr) {
        if (registration_ != 0) {
            g_dbus_connection_unregister_object(connection_, registration_);
        }
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_variant_unref(pixmap_);
    g_variant_unref(toolTip_);
}

void BusFloorItem::Changed() {
    // A null destination broadcasts the signal; hosts then read both properties back through
    // OnProperty.
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "NewIcon", nullptr,
                                  nullptr);
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "NewToolTip", nullptr,
                                  nullptr);
}

}  // namespace tarnel::bench
