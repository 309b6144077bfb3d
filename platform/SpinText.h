// What an up-down control settles on for the text typed into its edit.
#pragma once

#include <string_view>

namespace tarnel {

// The position when the edit holds `text` and the up-down stood at `position`. A whole decimal
// number (white space around it and a sign allowed, no separators) outside lowest..highest clamps
// to the nearer end, as the arrows stop there, however many digits it has; any other text keeps
// `position`, so a stray keystroke never turns into a value the user did not choose.
int settleSpinText(std::string_view text, int position, int lowest, int highest);

}  // namespace tarnel
