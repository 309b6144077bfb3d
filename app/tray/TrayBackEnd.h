// Which kind of notification area shows the tray icons.
#pragma once

namespace tarnel {

enum class TrayBackEnd {
    None,            // icons off, or the session bus not yet answered
    StatusNotifier,  // items on the session bus, shown by a StatusNotifierItem host
    XEmbed,          // the toolkit's tray icons, for an XEmbed notification area
};

// What the session bus says of StatusNotifierItem hosts.
enum class SniHost {
    Unknown,  // still asking
    Present,  // a watcher with a registered host
    Absent,   // no bus, no watcher, or a watcher without a host
};

// The items where a host shows them, else the XEmbed icons; never both, as a desktop that bridges
// XEmbed icons into its own tray would then show each twice.
TrayBackEnd chooseTrayBackEnd(bool iconsOn, SniHost host);

}  // namespace tarnel
