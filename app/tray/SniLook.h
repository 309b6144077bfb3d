// What a StatusNotifierItem shows of an icon, and what a host must be told when that changes.
#pragma once

#include <string>
#include <string_view>

namespace tarnel {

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

}  // namespace tarnel
