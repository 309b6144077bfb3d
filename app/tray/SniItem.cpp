#include "app/tray/SniItem.h"

#include <unistd.h>

#include "app/tray/BusSignals.h"
#include "app/tray/DbusMenuExport.h"
#include "app/tray/SessionBus.h"
#include "app/tray/SniPixmaps.h"
#include "app/tray/SniProperties.h"

namespace tarnel {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";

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

GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    return node->interfaces[0];
}

// Items are numbered within the process, so a name is never taken again while a released one
// may still be on its way.
std::string nextBusName() {
    static int items = 0;
    return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
           std::to_string(++items);
}

}  // namespace

SniItem::SniItem(const std::string& address, std::string id, SniPixmaps& pixmaps, SniLook look,
                 std::vector<DbusMenuItem> menu, SniItemActions actions,
                 std::function<void()> ready)
    : busName_(nextBusName()),
      pixmaps_(pixmaps),
      look_(std::move(look)),
      properties_(std::make_shared<SniProperties>(std::move(id), kMenuPath,
                                                  pixmaps_.Pixmap(look_.picture), look_.tip)),
      menuItems_(std::move(menu)),
      actions_(std::move(actions)),
      ready_(std::move(ready)),
      cancellable_(g_cancellable_new()) {
    connectToBus(address, cancellable_,
                 [this](GDBusConnection* connection) { OnConnected(connection); });
}

SniItem::~SniItem() {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    if (connection_ == nullptr) {
        return;
    }
    menu_.reset();
    busThread_.reset();
    g_dbus_connection_remove_filter(connection_, propertyReads_);
    g_dbus_connection_unregister_object(connection_, registration_);
    // In turn after the items ended before, so that the watcher learns of the ends in that order.
    releaseNameAndClose(connection_, busName_);
}

void SniItem::OnConnected(GDBusConnection* connection) {
    if (connection == nullptr) {
        return;
    }
    static const GDBusInterfaceVTable vtable{&OnMethod, &OnProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection, kItemPath, interfaceInfo(),
                                                      &vtable, this, nullptr, nullptr);
    if (registration_ == 0) {
        g_object_unref(connection);
        return;
    }
    connection_ = connection;
    busThread_ = std::make_unique<BusThread>(connection_);
    propertyReads_ = answerPropertyReads(connection_, kItemPath, properties_);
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
                   guint32 result = 0;
                   if (reply != nullptr && g_variant_is_of_type(reply, G_VARIANT_TYPE("(u)"))) {
                       g_variant_get(reply, "(u)", &result);
                   }
                   if (result == 1) {  // the primary owner now
                       named_ = true;
                       ready_();
                   } else if (result == 3) {  // held by another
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

void SniItem::Show(const SniLook& look, BusSignals& signals) {
    const SniSignals changes = sniSignals(look_, look);
    look_ = look;
    if (changes.newIcon || changes.newToolTip) {
        properties_->Show(pixmaps_.Pixmap(look_.picture), look_.tip);
    }
    if (connection_ == nullptr) {
        return;
    }
    if (changes.newIcon) {
        signals.Add(connection_, *busThread_, kItemPath, kSniItemInterface, "NewIcon");
    }
    if (changes.newToolTip) {
        signals.Add(connection_, *busThread_, kItemPath, kSniItemInterface, "NewToolTip");
    }
}

void SniItem::OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
    auto* self = static_cast<SniItem*>(data);
    const std::string_view name = method;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate" || name == "SecondaryActivate") {
        self->actions_.activate();
    } else if (name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        self->actions_.contextMenu(x, y);
    }
    // Scroll does nothing.
}

// The object's own answer to a read, should one pass the connection's filter: the same.
GVariant* SniItem::OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* property, GError**, gpointer data) {
    return static_cast<SniItem*>(data)->properties_->Get(property);
}

}  // namespace tarnel
