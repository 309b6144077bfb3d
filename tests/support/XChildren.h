// The child windows of a window, as the X server lists them at this moment.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace tarnel::test {

// Empty when the window is gone or has none.
inline std::vector<Window> childWindows(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 &&
        children != nullptr) {
        found.assign(children, children + count);
        XFree(children);
    }
    return found;
}

}  // namespace tarnel::test
