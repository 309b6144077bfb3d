/*
 * Serves a one-level menu over D-Bus with the com.canonical.dbusmenu interface declared in the XML
 * below. Id 0 is the root, whose children are the stored items in order, and every other id is
 * looked up by a linear scan of items_. OnMethod decodes each call and builds its replies from
 * Properties and Node. It answers ids it doesn't know with InvalidArgs and passes clicked ids to
 * the callback only after replying. The label and item helpers turn a menu resource into those
 * items.
 */
#include "app/tray/DbusMenu.h"

#include <cstring>

namespace tarnel {
namespace {

constexpr int kRoot = 0;
constexpr guint32 kRevision = 1;  // the menu never changes

// GDBus checks calls against this before OnMethod runs, so the g_variant_get formats there can
// rely on these signatures.
constexpr const char* kInterfaceXml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

// Parsed on the first call and kept for the program's life; interfaces[0] is the one interface the
// XML declares.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    return node->interfaces[0];
}

// Whether the host asked for `name`: an empty list asks for every property.
bool wanted(GVariant* names, const char* name) {
    if (names == nullptr || g_variant_n_children(names) == 0) {
        return true;
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    const gchar* asked = nullptr;
    // &s borrows each string from names, with no copy.
    while (g_variant_iter_next(&iter, "&s", &asked)) {
        if (std::strcmp(asked, name) == 0) {
            return true;
        }
    }
    return false;
}

// Also used when an item lacks the property GetProperty asks for.
void returnUnknownId(GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                               "No such menu item");
}

}  // namespace

// A lone '&' becomes the '_' marker, and one at the very end is dropped. Example: "Save_&As" gives
// "Save___As".
std::string dbusMenuLabel(std::string_view text) {
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            label += "__";
        } else if (text[i] != '&') {
            label += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            label += '&';
            ++i;
        } else if (i + 1 < text.size()) {
            label += '_';
        }
    }
    return label;
}

// Ids are the items' commands; Find returns the first item for an id.
std::vector<DbusMenuItem> dbusMenuItems(const res::MenuTemplate& menu) {
    std::vector<DbusMenuItem> items;
    if (!menu.popups.empty()) {
        for (const auto& item : menu.popups.front().items) {
            items.push_back({item.command, dbusMenuLabel(item.text)});
        }
    }
    return items;
}

DbusMenuExport::DbusMenuExport(GDBusConnection* connection, const char* path,
                               std::vector<DbusMenuItem> items, std::function<void(int)> clicked)
    : connection_(connection), items_(std::move(items)), clicked_(std::move(clicked)) {
    // Static so the table outlives the registration; this is passed as user data, and GDBus is
    // given nothing to free. registration_ stays 0 when registering fails.
    static const GDBusInterfaceVTable vtable{&OnMethod, &OnProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, path, interfaceInfo(), &vtable,
                                                      this, nullptr, nullptr);
}

DbusMenuExport::~DbusMenuExport() {
    // 0 is never a registration id, so a failed registration has nothing to undo.
    if (registration_ != 0) {
        g_dbus_connection_unregister_object(connection_, registration_);
    }
}

const DbusMenuItem* DbusMenuExport::Find(int id) const {
    for (const auto& item : items_) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// The dictionary holds only the wanted names. The root has just "children-display" set to
// "submenu", an item has its label with "enabled" and "visible" always true, and an unknown id has
// nothing. It is returned floating, so the GVariant constructor it is passed to takes it over.
GVariant* DbusMenuExport::Properties(int id, GVariant* names) const {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    if (id == kRoot) {
        if (wanted(names, "children-display")) {
            g_variant_builder_add(&properties, "{sv}", "children-display",
                                  g_variant_new_string("submenu"));
        }
    } else if (const DbusMenuItem* item = Find(id)) {
        if (wanted(names, "label")) {
            g_variant_builder_add(&properties, "{sv}", "label",
                                  g_variant_new_string(item->label.c_str()));
        }
        for (const char* flag : {"enabled", "visible"}) {
            if (wanted(names, flag)) {
                g_variant_builder_add(&properties, "{sv}", flag, g_variant_new_boolean(TRUE));
            }
        }
    }
    return g_variant_builder_end(&properties);
}

GVariant* DbusMenuExport::Node(int id, bool withChildren, GVariant* names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Only the root has children, one level deep, since items have none. With two items,
    // GetLayout(0, -1, []) gives (0, {children-display}, [<(id1, {...}, [])>, <(id2, {...},
    // [])>]).
    if (id == kRoot && withChildren) {
        for (const auto& item : items_) {
            // Each child is boxed as a variant, as the av type requires.
            g_variant_builder_add(&children, "v", Node(item.id, false, names));
        }
    }
    return g_variant_new("(i@a{sv}@av)", id, Properties(id, names),
                         g_variant_builder_end(&children));
}

void DbusMenuExport::OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<DbusMenuExport*>(data);
    const std::string_view name = method;
    if (name == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        GVariant* names = nullptr;
        // @as takes a reference to the names array, dropped after the reply.
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        // Any nonzero depth, -1 included, brings the root's items; an item is always returned
        // alone.
        if (parent != kRoot && self->Find(parent) == nullptr) {
            returnUnknownId(invocation);
        } else {
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(u@(ia{sv}av))", kRevision, self->Node(parent, depth != 0, names)));
        }
        g_variant_unref(names);
    } else if (name == "GetGroupProperties") {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder found;
        g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
        gsize count = 0;
        // The ids are read in place as a packed int32 array; ids not known are left out rather
        // than reported.
        const auto* wantedIds =
            static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
        for (gsize i = 0; i < count; ++i) {
            if (wantedIds[i] == kRoot || self->Find(wantedIds[i]) != nullptr) {
                g_variant_builder_add(&found, "(i@a{sv})", wantedIds[i],
                                      self->Properties(wantedIds[i], names));
            }
        }
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&found)));
        g_variant_unref(ids);
        g_variant_unref(names);
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        // A one-name list, so Properties builds only the asked property.
        GVariant* names = g_variant_new_strv(&property, 1);
        GVariant* properties = g_variant_ref_sink(self->Properties(id, names));
        GVariant* value = g_variant_lookup_value(properties, property, nullptr);
        // An unknown id and a property the item lacks both give an empty dictionary, so both get
        // the same error.
        if (value == nullptr) {
            returnUnknownId(invocation);
        } else {
            // (v) boxes value anew, so the lookup's own reference is dropped after.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            g_variant_unref(value);
        }
        g_variant_unref(properties);
        // names was never consumed and is still floating, so it is sunk before being freed.
        g_variant_unref(g_variant_ref_sink(names));
    } else if (name == "Event" || name == "EventGroup") {
        // Each (id, event) pair; the host gets its answer before anything is done.
        std::vector<int> clicked;
        // Event replies with an error when its id is unknown. EventGroup instead returns the
        // unknown ids, which is the only use of this list.
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        bool unknown = false;
        const auto take = [&](gint32 id, const gchar* event) {
            if (self->Find(id) == nullptr) {
                unknown = true;
                g_variant_builder_add(&errors, "i", id);
            } else if (std::strcmp(event, "clicked") == 0) {
                clicked.push_back(id);
            }
        };
        if (name == "Event") {
            gint32 id = 0;
            const gchar* event = nullptr;
            // nullptr skips the data and timestamp.
            g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
            take(id, event);
            // Event has no list to return, so its builder is only freed.
            g_variant_builder_clear(&errors);
            if (unknown) {
                returnUnknownId(invocation);
            } else {
                // No out arguments: an empty tuple.
                g_dbus_method_invocation_return_value(invocation, nullptr);
            }
        } else {
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            gint32 id = 0;
            const gchar* event = nullptr;
            while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
                take(id, event);
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        }
        // Gathering the ids first keeps the clicks of a group in the host's order.
        for (const int id : clicked) {
            self->clicked_(id);
        }
    } else if (name == "AboutToShow") {
        // The menu never changes, so nothing needs updating.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        GVariant* ids = nullptr;
        g_variant_get(parameters, "(@ai)", &ids);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gsize count = 0;
        const auto* asked =
            static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
        for (gsize i = 0; i < count; ++i) {
            if (asked[i] != kRoot && self->Find(asked[i]) == nullptr) {
                g_variant_builder_add(&errors, "i", asked[i]);
            }
        }
        // updatesNeeded is always empty, and the error list names every id that is neither the
        // root nor an item.
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                          g_variant_builder_end(&errors)));
        g_variant_unref(ids);
    } else {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    }
}

// GDBus calls this only for readable properties the XML declares, so any name not matched above is
// IconThemePath.
GVariant* DbusMenuExport::OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* property, GError**, gpointer) {
    const std::string_view name = property;
    if (name == "Version") {
        return g_variant_new_uint32(3);
    }
    if (name == "TextDirection") {
        return g_variant_new_string("ltr");
    }
    if (name == "Status") {
        return g_variant_new_string("normal");
    }
    return g_variant_new_strv(nullptr, 0);  // IconThemePath
}

}  // namespace tarnel
