/*
 * Settles the cycle edit's text on a control position. Spaces, tabs and one leading sign are
 * dropped. Text that is then empty or holds a non-digit keeps currentPosition, and a number is
 * clamped to kCycleMinMs..kCycleMaxMs, so "-50" gives 100.
 */
#include "engine/watch/CycleSetting.h"

#include <algorithm>
#include <cstdint>

namespace tarnel {

std::int32_t settleCycleText(std::string_view text, std::int32_t currentPosition) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return currentPosition;
    }
    // Any number of digits: past the range's top the value only needs to stay past it.
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return currentPosition;
        }
        // Capping at one past the top keeps the sum from overflowing on long input: "99999999999"
        // stays at 5001 and clamps to 5000.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), kCycleMaxMs + 1);
    }
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(negative ? -magnitude : magnitude, kCycleMinMs, kCycleMaxMs));
}

}  // namespace tarnel
