/*
 * Splits a tooltip at its first newline, so "a\nb\nc" gives title "a" and description "b\nc", and
 * compares looks field by field.
 */
#include "app/tray/SniLook.h"

namespace tarnel {

SniToolTipText sniToolTip(std::string_view tip) {
    const std::size_t end = tip.find('\n');
    if (end == std::string_view::npos) {
        return {std::string(tip), {}};
    }
    return {std::string(tip.substr(0, end)), std::string(tip.substr(end + 1))};
}

SniSignals sniSignals(const SniLook& shown, const SniLook& next) {
    return {shown.picture != next.picture, shown.tip != next.tip};
}

}  // namespace tarnel
