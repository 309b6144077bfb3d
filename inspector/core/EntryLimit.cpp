/*
 * Turns the entry-limit edit's text into a limit. It trims white space at both ends, reads an
 * optional sign, then reads decimal digits; a text that is not wholly such a number keeps the
 * up-down's `position`.
 */
#include "inspector/core/EntryLimit.h"

#include <charconv>
#include <cstdint>

namespace tarnel {

namespace {

// Because the lower end is 0, every negative number lies below it, however small its magnitude, so
// no comparison is needed.
static_assert(kEntryLimitMin == 0, "a negative text settles on the lower end");

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

int settleEntryLimit(std::string_view text, int position) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    // Unsigned from_chars reads no sign of its own, so "+-5", "4x" or an empty text stop early or
    // fail and return `position`; " 42 " gives 42.
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude);
    if (stop != end || error == std::errc::invalid_argument) {
        return position;
    }
    // "-0" also lands here and gives 0, the same as "0" would.
    if (negative) {
        return kEntryLimitMin;
    }
    // Digits beyond 64 bits still name a number, far above the upper end.
    if (error == std::errc::result_out_of_range || magnitude > kEntryLimitMax) {
        return kEntryLimitMax;
    }
    return static_cast<int>(magnitude);
}

}  // namespace tarnel
