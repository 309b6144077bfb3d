/*
 * Puts one tray icon on the bus as a StatusNotifierItem. An item connects in the background and
 * registers its object at /StatusNotifierItem, with GDBus answering through OnMethod and
 * OnProperty. It then exports its menu and requests a well-known name built from the process id
 * and a counter, calling ready_ once the name is its own. Properties are read on demand from the
 * current look, with pixmaps built once per picture by a shared SniPixmaps. The destructor hands
 * the connection to the shared release queue.
 */
#include "app/tray/SniItem.h"

#include <unistd.h>

#include "app/tray/SessionBus.h"

namespace tarnel {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

constexpr const char* kInterfaceXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

// Parsed once on first use and kept for the life of the process; the XML holds one interface,
// hence index 0.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    return node->interfaces[0];
}

// Items are numbered within the process, so a name is never taken again while a released one
// may still be on its way.
std::string nextBusName() {
    // Example: in a process with id 4242 the third name asked for is
    // "org.kde.StatusNotifierItem-4242-3".
    static int items = 0;
    return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
           std::to_string(++items);
}

// The empty picture, made once and shared (borrowed).
GVariant* noPixmap() {
    // ref_sink turns the floating array into a reference this function keeps forever; callers add
    // their own reference before handing it out.
    static GVariant* const none =
        g_variant_ref_sink(g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0));
    return none;
}

// "(sa(iiay)ss)", referenced.
GVariant* toolTipValue(std::string_view tip) {
    const SniToolTipText text = sniToolTip(tip);
    // An empty icon name and no pictures, then the two text parts; the sunk reference belongs to
    // the caller.
    return g_variant_ref_sink(g_variant_new("(s@a(iiay)ss)", "", noPixmap(), text.title.c_str(),
                                            text.description.c_str()));
}

}  // namespace

SniPixmaps::SniPixmaps(std::function<ui::IconImage(int)> picture) : picture_(std::move(picture)) {}

SniPixmaps::~SniPixmaps() {
    for (const auto& [number, pixmap] : made_) {
        g_variant_unref(pixmap);
    }
}

GVariant* SniPixmaps::Pixmap(int number) {
    // A first lookup inserts a null entry, which marks the picture as not yet built.
    GVariant*& pixmap = made_[number];
    if (pixmap == nullptr) {
        const ui::IconImage image = picture_(number);
        GVariantBuilder sizes;
        g_variant_builder_init(&sizes, G_VARIANT_TYPE("a(iiay)"));
        for (const int size : kSniPixmapSizes) {
            // The bytes are copied into the variant, so the local buffer may go when the loop
            // moves on.
            const auto bytes = sniPixmap(image, size);
            g_variant_builder_add(
                &sizes, "(ii@ay)", size, size,
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
        }
        // The sunk reference stays in made_ until the destructor.
        pixmap = g_variant_ref_sink(g_variant_builder_end(&sizes));
    }
    return pixmap;
}

// toolTip_ is built from look_, which works because look_ is declared, and so initialised, before
// it.
SniItem::SniItem(const std::string& address, std::string id, SniPixmaps& pixmaps, SniLook look,
                 std::vector<DbusMenuItem> menu, SniItemActions actions,
                 std::function<void()> ready)
    : busName_(nextBusName()),
      id_(std::move(id)),
      pixmaps_(pixmaps),
      look_(std::move(look)),
      toolTip_(toolTipValue(look_.tip)),
      menuItems_(std::move(menu)),
      actions_(std::move(actions)),
      ready_(std::move(ready)),
      cancellable_(g_cancellable_new()) {
    connectToBus(address, cancellable_,
                 [this](GDBusConnection* connection) { OnConnected(connection); });
}

SniItem::~SniItem() {
    // Cancelling first keeps the connect and RequestName callbacks, which capture this, from
    // running after it.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_variant_unref(toolTip_);
    // No connection means none was made or the object could not be registered, so there is nothing
    // to release.
    if (connection_ == nullptr) {
        return;
    }
    menu_.reset();
    g_dbus_connection_unregister_object(connection_, registration_);
    // In turn after the items ended before, so that the watcher learns of the ends in that order.
    releaseNameAndClose(connection_, busName_);
}

// The object answers on this thread's main loop, where it was registered.
void SniItem::OnConnected(GDBusConnection* connection) {
    // With no connection the item never becomes ready, and ready_ is never called.
    if (connection == nullptr) {
        return;
    }
    // One table for every item, static so it stays valid for each registration.
    static const GDBusInterfaceVTable vtable{&OnMethod, &OnProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection, kItemPath, interfaceInfo(),
                                                      &vtable, this, nullptr, nullptr);
    // A failed registration drops the connection and leaves connection_ null, so the destructor
    // does nothing with the bus.
    if (registration_ == 0) {
        g_object_unref(connection);
        return;
    }
    connection_ = connection;
    // The menu is exported before the name is asked for, so it is already in place when ready_ is
    // called.
    menu_ = std::make_unique<DbusMenuExport>(
        connection_, kMenuPath, menuItems_, [this](int command) { actions_.menuClicked(command); });
    RequestName();
}

// A name another client holds is passed over for the next number: the watcher would show that
// client's item under it.
void SniItem::RequestName() {
    // 4: do not queue behind another owner.
    callMethod(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "RequestName", g_variant_new("(su)", busName_.c_str(), 4u), cancellable_,
               [this](GVariant* reply) {
                   // result stays 0 on an error or an odd reply, which matches neither case below,
                   // and the item then never becomes ready.
                   guint32 result = 0;
                   if (reply != nullptr && g_variant_is_of_type(reply, G_VARIANT_TYPE("(u)"))) {
                       g_variant_get(reply, "(u)", &result);
                   }
                   if (result == 1) {  // the primary owner now
                       named_ = true;
                       ready_();
                   } else if (result == 3) {  // held by another
                       // The process-wide counter gives the next number, so a held "...-4242-1" is
                       // followed by the next unused number until a name is free.
                       busName_ = nextBusName();
                       RequestName();
                   }
               });
}

void SniItem::Register(std::function<void()> done) {
    callMethod(connection_, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
               "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
               g_variant_new("(s)", busName_.c_str()), cancellable_,
               [done = std::move(done)](GVariant*) { done(); });
}

void SniItem::Show(const SniLook& look) {
    const SniSignals changes = sniSignals(look_, look);
    look_ = look;
    if (changes.newToolTip) {
        g_variant_unref(toolTip_);
        // Rebuilt even without a connection, so a later ToolTip read already sees the new text.
        toolTip_ = toolTipValue(look_.tip);
    }
    // Without a connection no host can be listening; the new look is read on demand once there is
    // one.
    if (connection_ == nullptr) {
        return;
    }
    // An error (a connection closed since) is no news: hosts learn of that on their own.
    if (changes.newIcon) {
        g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kItemInterface, "NewIcon",
                                      nullptr, nullptr);
    }
    if (changes.newToolTip) {
        g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kItemInterface, "NewToolTip",
                                      nullptr, nullptr);
    }
}

void SniItem::OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
    auto* self = static_cast<SniItem*>(data);
    const std::string_view name = method;
    // Answered before acting, so a host is not kept waiting on what the action does; none of the
    // methods has reply values.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate" || name == "SecondaryActivate") {
        self->actions_.activate();
    } else if (name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        // GDBus checks the arguments against the registered interface, so ContextMenu always
        // brings two int32 values here.
        g_variant_get(parameters, "(ii)", &x, &y);
        self->actions_.contextMenu(x, y);
    }
    // Scroll does nothing.
}

GVariant* SniItem::OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* property, GError**, gpointer data) {
    return static_cast<SniItem*>(data)->Property(property);
}

// Called for the interface's names only: GDBus answers any other itself.
GVariant* SniItem::Property(std::string_view name) const {
    if (name == "Category") {
        return g_variant_new_string("SystemServices");
    }
    if (name == "Id") {
        return g_variant_new_string(id_.c_str());
    }
    if (name == "Title") {
        return g_variant_new_string("Tarnel");
    }
    if (name == "Status") {
        return g_variant_new_string("Active");
    }
    if (name == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (name == "IconPixmap") {
        // Shared values are referenced first, so their own reference stays with the cache or the
        // item; GDBus takes over the returned one.
        return g_variant_ref(pixmaps_.Pixmap(look_.picture));
    }
    if (name == "ToolTip") {
        return g_variant_ref(toolTip_);
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
        return g_variant_ref(noPixmap());
    }
    if (name == "ItemIsMenu") {
        return g_variant_new_boolean(FALSE);
    }
    if (name == "Menu") {
        return g_variant_new_object_path(kMenuPath);
    }
    // The four remaining properties, IconName, OverlayIconName, AttentionIconName and
    // AttentionMovieName, are all strings, so one empty string answers each.
    return g_variant_new_string("");  // the names of pictures and movies: the pictures are pixmaps
}

}  // namespace tarnel
