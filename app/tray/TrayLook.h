// What the tray icons show and where: the picture and tooltip of each refresh, the pictures
// themselves as drawn and as a StatusNotifierItem host takes them, and which notification area
// shows them. Free of the window toolkit and the bus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/ActivityLamps.h"
#include "ui/IconImage.h"

namespace tarnel {

// Lit cells for a percentage: 0 below 5, 1 below 30, 2 below 55, 3 below 80, else 4 (a value
// that is not below 80, not a number included).
int level(double percent);

// Icon 250 + 5 x level(cpu) + level(disk), with disk the disk-active percentage.
int processorIconNumber(double cpu, double disk);
// Icon 275 + the four flag bits.
int diskIconNumber(ActivityFlags flags);

// The longest tooltip the notification area takes.
inline constexpr std::size_t kMaxTipLength = 127;

// "CPU=12.3%, Disk=3.0%"; numbers always with ".".
std::string processorTip(double cpu, double disk);
// "Disk W=2.0[MB], R=0.0[MB]\nPage Out=0.0, Page In=3.0": rates in bytes and pages per second.
std::string diskTip(double writeRate, double readRate, double pagesOutRate, double pagesInRate);

// Icon `number`, 250 to 290, painted pixel for pixel from its design; the bare grey square for
// any other number.
ui::IconImage trayIconImage(int number);

// The sizes panels commonly draw at, so that none of them has to scale the picture itself.
inline constexpr std::array<int, 4> kSniPixmapSizes{16, 22, 32, 48};

// The picture at size x size pixels, row by row, each pixel opaque ARGB32 in network byte order
// (A, R, G, B); scaled from the 32-pixel design to the nearest pixel, so colours stay exact.
std::vector<std::uint8_t> sniPixmap(const ui::IconImage& image, int size);

// A host shows the title, and the description below it where it has room for one.
struct SniToolTipText {
    std::string title;
    std::string description;
};

// The tip's first line as the title, the rest (the disk tip's second line) as the description.
SniToolTipText sniToolTip(std::string_view tip);

// The picture (icon number) and the tooltip text an item shows.
struct SniLook {
    int picture = 0;
    std::string tip;

    bool operator==(const SniLook&) const = default;
};

// The change signals a new look needs: none when nothing a host shows changed.
struct SniSignals {
    bool newIcon = false;
    bool newToolTip = false;

    bool operator==(const SniSignals&) const = default;
};

SniSignals sniSignals(const SniLook& shown, const SniLook& next);

// Which kind of notification area shows the tray icons.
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
