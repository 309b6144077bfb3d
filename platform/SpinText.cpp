/*
 * Turns the text typed into an up-down's edit into the position it settles on, keeping the old
 * position for anything but a signed decimal number.
 */
#include "platform/SpinText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarnel {

int settleSpinText(std::string_view text, int position, int lowest, int highest) {
    // Space, TAB, LF, VT, FF and CR: the C locale's white space.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return position;
    }
    // Past every int the value only needs to stay past the range, however many digits follow.
    constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<int>::max()} + 2;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return position;
        }
        // Capping at kBeyond stops overflow: "99999999999" stops growing at kBeyond, then clamps
        // to highest.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), kBeyond);
    }
    return static_cast<int>(
        std::clamp<std::int64_t>(negative ? -magnitude : magnitude, lowest, highest));
}

}  // namespace tarnel
