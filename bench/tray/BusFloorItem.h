// The least a GDBus program can do to be a tray item that changes picture and tooltip: a
// connection of its own holding an item's name, registered with the watcher, sending the two
// change signals and answering the host's reads from ready-made values in a connection filter.
// Nothing else: no object, no menu, no bookkeeping; what the tray's own items cost above it is
// theirs.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "app/tray/BusSignals.h"

namespace tarnel::bench {

class BusFloorItem {
  public:
    // How the change signals leave: each sent from the calling thread, or all of an update
    // handed to the bus connection's thread in one piece.
    enum class Sending { Directly, HandedOver };

    // Answers reads of IconPixmap with `pixmap` ("a(iiay)") and of ToolTip with `toolTip`
    // ("(sa(iiay)ss)"); a floating value is taken, any other referenced.
    BusFloorItem(const std::string& address, const std::string& name, GVariant* pixmap,
                 GVariant* toolTip, Sending sending);
    ~BusFloorItem();
    BusFloorItem(const BusFloorItem&) = delete;
    BusFloorItem& operator=(const BusFloorItem&) = delete;

    // Tells hosts that the picture and the tooltip changed; handed over with `signals`.
    void Changed(BusSignals& signals);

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
    std::unique_ptr<BusThread> thread_;  // when handed over
};

}  // namespace tarnel::bench
