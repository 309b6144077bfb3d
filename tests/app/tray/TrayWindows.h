// What the X server shows of the notification area: the embedded icon windows and their pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnel::test {

struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

// Windows embedded in a notification area and shown, left to right.
std::vector<ScreenRect> embeddedIcons();

// Whether a pop-up menu is open on the screen.
bool popupMenuShown();

// The pixels of a screen rectangle as 0xRRGGBB, row by row.
std::vector<std::uint32_t> screenPixels(const ScreenRect& rect);

}  // namespace tarnel::test
