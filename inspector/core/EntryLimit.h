// The heap-entry limit that the up-down and its edit settle on.
#pragma once

#include <string_view>

namespace tarnel {

inline constexpr int kEntryLimitMin = 0;
inline constexpr int kEntryLimitMax = 30000;
inline constexpr int kEntryLimitStart = 1000;

// The limit when the edit holds `text` and the up-down stood at `position`. A whole decimal
// number (spaces around it and a sign allowed, no separators) outside the range clamps to the
// nearer end, as the arrows stop there; any other text keeps `position`, so a stray keystroke
// never turns into a limit the user did not choose.
int settleEntryLimit(std::string_view text, int position);

}  // namespace tarnel
