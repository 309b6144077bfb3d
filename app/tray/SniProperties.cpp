/*
 * Holds a StatusNotifierItem's properties and answers property reads for them from a connection
 * filter. The main thread hands each new picture and tooltip to Show, which swaps them in under
 * the mutex. On the bus thread, the filter matches Get and GetAll for the item interface at one
 * path, takes values from Get or GetAll and sends the reply itself. Any other message, or a read
 * it cannot answer, passes on unchanged.
 */
#include "app/tray/SniProperties.h"

#include <array>

#include "app/tray/SniLook.h"

namespace tarnel {
namespace {

// The names GetAll reports, in this order; Get has a branch for each one, so none of them yields
// null.
constexpr std::array<const char*, 15> kNames{"Category",
                                             "Id",
                                             "Title",
                                             "Status",
                                             "WindowId",
                                             "IconName",
                                             "IconPixmap",
                                             "OverlayIconName",
                                             "OverlayIconPixmap",
                                             "AttentionIconName",
                                             "AttentionIconPixmap",
                                             "AttentionMovieName",
                                             "ToolTip",
                                             "ItemIsMenu",
                                             "Menu"};

// The empty picture, made once and shared (borrowed).
GVariant* noPixmap() {
    // Sunk once and never released, so Get and toolTipValue can take references to it at any time.
    static GVariant* const none =
        g_variant_ref_sink(g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0));
    return none;
}

// "(sa(iiay)ss)": built from its parts, as parsing a format string for it costs more than the
// rest of an update's own work.
GVariant* toolTipValue(const SniToolTipText& text) {
    // The tuple consumes the floating strings and takes a reference of its own to the shared,
    // non-floating empty picture.
    GVariant* parts[] = {g_variant_new_string(""), noPixmap(),
                         g_variant_new_string(text.title.c_str()),
                         g_variant_new_string(text.description.c_str())};
    return g_variant_ref_sink(g_variant_new_tuple(parts, 4));
}

// Per registration: the path to match, and a shared hold on the properties that lasts until the
// connection's destroy notify deletes this.
struct Filter {
    std::string path;
    std::shared_ptr<const SniProperties> properties;
};

// The answer to a Get or GetAll of the item interface at the filter's path; null for any other
// message, which then goes on to the connection's usual dispatch.
GVariant* answer(const Filter& filter, GDBusMessage* message) {
    // Only method calls to the Properties interface at this item's path; signals, replies and
    // other objects pass through.
    if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_path(message), filter.path.c_str()) != 0 ||
        g_strcmp0(g_dbus_message_get_interface(message), "org.freedesktop.DBus.Properties") != 0) {
        return nullptr;
    }
    const gchar* member = g_dbus_message_get_member(message);
    GVariant* body = g_dbus_message_get_body(message);
    const gchar* interface = nullptr;
    if (g_strcmp0(member, "Get") == 0 && body != nullptr &&
        g_variant_is_of_type(body, G_VARIANT_TYPE("(ss)"))) {
        // Taken apart and put together without format strings: this runs at every read of a
        // change, and parsing them costs more than the rest.
        GVariant* asked[] = {g_variant_get_child_value(body, 0),
                             g_variant_get_child_value(body, 1)};
        // A Get for another interface, or for a name Get does not know, gives null, so the call
        // goes on to the usual dispatch.
        GVariant* value =
            std::string_view(g_variant_get_string(asked[0], nullptr)) == kSniItemInterface
                ? filter.properties->Get(g_variant_get_string(asked[1], nullptr))
                : nullptr;
        // get_child_value returns new references, released once the strings have been read.
        g_variant_unref(asked[0]);
        g_variant_unref(asked[1]);
        if (value != nullptr) {
            // The variant takes its own reference to value, so Get's is dropped; the returned
            // tuple is floating, for the reply to sink.
            GVariant* boxed = g_variant_new_variant(value);
            g_variant_unref(value);
            return g_variant_new_tuple(&boxed, 1);
        }
    } else if (g_strcmp0(member, "GetAll") == 0 && body != nullptr &&
               g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) {
        // The &s form borrows the string from body, which lives as long as the message.
        g_variant_get(body, "(&s)", &interface);
        if (std::string_view(interface) == kSniItemInterface) {
            GVariant* all = filter.properties->GetAll();
            GVariant* reply = g_variant_new_tuple(&all, 1);
            g_variant_unref(all);
            return reply;
        }
    }
    return nullptr;
}

}  // namespace

SniProperties::SniProperties(std::string id, std::string menuPath, GVariant* pixmap,
                             std::string_view tip)
    : id_(std::move(id)), menuPath_(std::move(menuPath)) {
    // The first Show finds both members null, so it releases nothing.
    Show(pixmap, tip);
}

SniProperties::~SniProperties() {
    g_variant_unref(pixmap_);
    g_variant_unref(toolTip_);
}

void SniProperties::Show(GVariant* pixmap, std::string_view tip) {
    // Built before locking, so the bus thread waits only for the two swaps.
    GVariant* toolTip = toolTipValue(sniToolTip(tip));
    // The caller keeps its own reference; this one belongs here until the next Show or
    // destruction.
    g_variant_ref(pixmap);
    {
        const std::lock_guard lock(mutex_);
        std::swap(pixmap_, pixmap);
        std::swap(toolTip_, toolTip);
    }
    // After the swaps the locals hold the previous values, released outside the lock; they are
    // null only on the constructor's call.
    if (pixmap != nullptr) {
        g_variant_unref(pixmap);
        g_variant_unref(toolTip);
    }
}

// Fixed values are built afresh and sunk, so every result is a plain reference the caller must
// release.
GVariant* SniProperties::Get(std::string_view name) const {
    if (name == "Category") {
        return g_variant_ref_sink(g_variant_new_string("SystemServices"));
    }
    if (name == "Id") {
        return g_variant_ref_sink(g_variant_new_string(id_.c_str()));
    }
    if (name == "Title") {
        return g_variant_ref_sink(g_variant_new_string("Tarnel"));
    }
    if (name == "Status") {
        return g_variant_ref_sink(g_variant_new_string("Active"));
    }
    if (name == "WindowId") {
        return g_variant_ref_sink(g_variant_new_int32(0));
    }
    if (name == "IconPixmap") {
        const std::lock_guard lock(mutex_);
        // Referenced under the lock, so a Show right after cannot free what the caller is still
        // reading.
        return g_variant_ref(pixmap_);
    }
    if (name == "ToolTip") {
        const std::lock_guard lock(mutex_);
        return g_variant_ref(toolTip_);
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
        return g_variant_ref(noPixmap());
    }
    if (name == "ItemIsMenu") {
        return g_variant_ref_sink(g_variant_new_boolean(FALSE));
    }
    if (name == "Menu") {
        return g_variant_ref_sink(g_variant_new_object_path(menuPath_.c_str()));
    }
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
        name == "AttentionMovieName") {
        return g_variant_ref_sink(g_variant_new_string(""));  // the pictures are pixmaps
    }
    return nullptr;
}

GVariant* SniProperties::GetAll() const {
    GVariantBuilder all;
    // The builder takes its own reference to each value, so Get's is released at once.
    g_variant_builder_init(&all, G_VARIANT_TYPE_VARDICT);
    for (const char* name : kNames) {
        GVariant* value = Get(name);
        g_variant_builder_add(&all, "{sv}", name, value);
        g_variant_unref(value);
    }
    return g_variant_ref_sink(g_variant_builder_end(&all));
}

guint answerPropertyReads(GDBusConnection* connection, const char* path,
                          std::shared_ptr<const SniProperties> properties) {
    // Removing a filter does not wait for a call of it running on the bus thread; the data goes
    // when the connection says it may.
    return g_dbus_connection_add_filter(
        connection,
        [](GDBusConnection* bus, GDBusMessage* message, gboolean incoming,
           gpointer data) -> GDBusMessage* {
            // Outgoing messages pass untouched; incoming ones are answered here, on the thread
            // running the filter.
            GVariant* body = incoming ? answer(*static_cast<Filter*>(data), message) : nullptr;
            if (body == nullptr) {
                return message;
            }
            // A call flagged as wanting no reply gets none, but its floating body must still be
            // sunk and freed.
            if ((g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) == 0) {
                GDBusMessage* reply = g_dbus_message_new_method_reply(message);
                g_dbus_message_set_body(reply, body);
                g_dbus_connection_send_message(bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                               nullptr);
                g_object_unref(reply);
            } else {
                g_variant_unref(g_variant_ref_sink(body));
            }
            // The filter owns the incoming message; releasing it and returning null drops it, so
            // the usual dispatch never answers it a second time.
            g_object_unref(message);
            return nullptr;
        },
        new Filter{path, std::move(properties)},
        [](gpointer data) { delete static_cast<Filter*>(data); });
}

}  // namespace tarnel
