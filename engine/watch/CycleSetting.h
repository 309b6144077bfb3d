// The watch cycle in milliseconds, as the owner's up-down control with its edit holds it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/SpinText.h"

namespace tarnel {

inline constexpr std::int32_t kCycleMinMs = 100;
inline constexpr std::int32_t kCycleMaxMs = 5000;
inline constexpr std::int32_t kCycleDefaultMs = 1000;

// The position the control settles on for the edit's text; the edit then shows that number.
// Anything may be typed there, so it behaves as a spin control does (settleSpinText).
inline std::int32_t settleCycleText(std::string_view text, std::int32_t currentPosition) {
    return settleSpinText(text, currentPosition, kCycleMinMs, kCycleMaxMs);
}

}  // namespace tarnel
