// The heap-entry limit that the up-down and its edit settle on.
#pragma once

#include <string_view>

#include "platform/SpinText.h"

namespace tarnel {

inline constexpr int kEntryLimitMin = 0;
inline constexpr int kEntryLimitMax = 30000;
inline constexpr int kEntryLimitStart = 1000;

// The limit when the edit holds `text` and the up-down stood at `position` (settleSpinText).
inline int settleEntryLimit(std::string_view text, int position) {
    return settleSpinText(text, position, kEntryLimitMin, kEntryLimitMax);
}

}  // namespace tarnel
