// The watch cycle in milliseconds, as the owner's up-down control with its edit holds it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnel {

inline constexpr std::int32_t kCycleMinMs = 100;
inline constexpr std::int32_t kCycleMaxMs = 5000;
inline constexpr std::int32_t kCycleDefaultMs = 1000;

// The position the control settles on for the edit's text; the edit then shows that number.
// Anything may be typed there, so it behaves as a spin control does: a number (optional sign,
// decimal digits, blanks around) outside the range is clamped into it, and text that is not a
// number keeps the current position rather than inventing one.
std::int32_t settleCycleText(std::string_view text, std::int32_t currentPosition);

}  // namespace tarnel
