/*
 * Icons off give None; otherwise a host gives the bus items, no host the XEmbed icons, and an
 * unanswered bus None.
 */
#include "app/tray/TrayBackEnd.h"

namespace tarnel {

TrayBackEnd chooseTrayBackEnd(bool iconsOn, SniHost host) {
    if (!iconsOn) {
        return TrayBackEnd::None;
    }
    switch (host) {
        case SniHost::Present:
            return TrayBackEnd::StatusNotifier;
        case SniHost::Absent:
            return TrayBackEnd::XEmbed;
        case SniHost::Unknown:
            break;
    }
    return TrayBackEnd::None;
}

}  // namespace tarnel
