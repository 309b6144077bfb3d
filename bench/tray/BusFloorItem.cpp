#include "bench/tray/BusFloorItem.h"

#include <string_view>

#include "tests/app/tray/PrivateBus.h"

namespace tarnel::bench {
namespace {

constexpr const char* kPath = "/StatusNotifierItem";
constexpr const char* kInterface = "org.kde.StatusNotifierItem";

GVariant* callSync(GDBusConnection* connection, const char* destination, const char* path,
                   const char* interface, const char* method, GVariant* parameters) {
    return g_dbus_connection_call_sync(connection, destination, path, interface, method, parameters,
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
}

}  // namespace

// On the connection's thread: a read of the picture or the tooltip answered at once.
GDBusMessage* BusFloorItem::AnswerRead(GDBusConnection* connection, GDBusMessage* message,
                                       gboolean incoming, gpointer data) {
    GVariant* body = incoming != FALSE ? g_dbus_message_get_body(message) : nullptr;
    if (body == nullptr || g_strcmp0(g_dbus_message_get_member(message), "Get") != 0 ||
        !g_variant_is_of_type(body, G_VARIANT_TYPE("(ss)"))) {
        return message;
    }
    const gchar* property = nullptr;
    g_variant_get_child(body, 1, "&s", &property);
    const auto* answers = static_cast<const Answers*>(data);
    GDBusMessage* reply = g_dbus_message_new_method_reply(message);
    g_dbus_message_set_body(
        reply, std::string_view(property) == "IconPixmap" ? answers->pixmap : answers->toolTip);
    g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                   nullptr);
    g_object_unref(reply);
    g_object_unref(message);
    return nullptr;
}

BusFloorItem::BusFloorItem(const std::string& address, const std::string& name, GVariant* pixmap,
                           GVariant* toolTip, Sending sending) {
    answers_ = {g_variant_ref_sink(g_variant_new("(v)", pixmap)),
                g_variant_ref_sink(g_variant_new("(v)", toolTip))};
    connection_ = test::openBusConnection(address);
    if (connection_ == nullptr) {
        return;
    }
    filter_ = g_dbus_connection_add_filter(connection_, &AnswerRead, &answers_, nullptr);
    if (sending == Sending::HandedOver) {
        thread_ = std::make_unique<BusThread>(connection_);
    }
    GVariant* owned =
        callSync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name.c_str(), 4u));
    if (owned == nullptr) {
        return;
    }
    g_variant_unref(owned);
    GVariant* taken = callSync(connection_, "org.kde.StatusNotifierWatcher",
                               "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               "RegisterStatusNotifierItem", g_variant_new("(s)", name.c_str()));
    if (taken != nullptr) {
        g_variant_unref(taken);
    }
}

BusFloorItem::~BusFloorItem() {
    thread_.reset();
    if (connection_ != nullptr) {
        g_dbus_connection_remove_filter(connection_, filter_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_variant_unref(answers_.pixmap);
    g_variant_unref(answers_.toolTip);
}

void BusFloorItem::Changed(BusSignals& signals) {
    if (thread_ == nullptr) {
        g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "NewIcon", nullptr,
                                      nullptr);
        g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "NewToolTip",
                                      nullptr, nullptr);
    } else {
        signals.Add(connection_, *thread_, kPath, kInterface, "NewIcon");
        signals.Add(connection_, *thread_, kPath, kInterface, "NewToolTip");
    }
}

}  // namespace tarnel::bench
