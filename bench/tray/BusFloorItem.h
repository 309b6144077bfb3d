// The least a GDBus program can do to be a tray item that changes picture and tooltip: a
// connection of its own holding an item's name, registered with the watcher, sending the two
// change signals and answering the host's reads from ready-made values in a connection filter.
// Nothing else: no object, no menu, no bookkeeping; what the tray's own items cost above it is
// theirs.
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

    // Whether it holds its name and the watcher took its registration.
    bool Registered() const { return registered_; }

    // Tells hosts that the picture and the tooltip changed.
    void Changed();

  private:
    struct Answers {
        GVariant* pixmap;   // "(v)"
        GVariant* toolTip;  // "(v)"
    };

    static GDBusMessage* AnswerRead(GDBusConnection* connection, GDBusMessage* message,
                                    gboolean incoming, gpointer answers);

    GDBusConnection* connection_ = nullptr;
    Answers answers_{};
    guint filter_ = 0;
    bool registered_ = false;
};

}  // namespace tarnel::bench
