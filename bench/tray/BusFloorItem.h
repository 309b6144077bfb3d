// The least a GDBus program does to be a tray item that changes picture and tooltip: a
// connection of its own holding an item's name, registered with the watcher, an object answering
// the host's reads from ready-made values on the main loop, and the two change signals sent from
// the main thread. Nothing else: no menu, no other property, no bookkeeping; what the tray's own
// items cost above it is theirs.
#pragma once

#include <gio/gio.h>

#include <string>

namespace tarnel::bench {

class BusFloorItem {
  public:
    // Answers reads of IconPixmap with `pixmap` ("a(iiay)") and of ToolTip with `toolTip`
    // ("(sa(iiay)ss)"); a floating value is taken, any other referenced.
    BusFloorItem(const std::string& address, const std::string& name, GVariant* pixmap,
                 GVariant* toolTip);
    ~BusFloorItem();
    BusFloorItem(const BusFloorItem&) = delete;
    BusFloorItem& operator=(const BusFloorItem&) = delete;

    // Tells hosts that the picture and the tooltip changed.
    void Changed();

  private:
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer self);

    GVariant* pixmap_;
    GVariant* toolTip_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
};

}  // namespace tarnel::bench
