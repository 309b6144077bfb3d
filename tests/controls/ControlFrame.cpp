/*
 * Reads a window's client area straight from the X root window, so tests see what the screen
 * shows. It opens its own display connection for each call and closes it again.
 */
#include "tests/controls/ControlFrame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tarnel::test {

wxImage screenPixels(wxWindow* window) {
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    wxImage image(size);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        // With no display the image comes back as created, unfilled.
        return image;
    }
    XImage* shot =
        XGetImage(display, DefaultRootWindow(display), origin.x, origin.y,
                  static_cast<unsigned>(size.x), static_cast<unsigned>(size.y), AllPlanes, ZPixmap);
    if (shot != nullptr) {
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                // Each X pixel is read as red in bits 16 to 23, green in 8 to 15 and blue in 0 to
                // 7.
                image.SetRGB(x, y, static_cast<unsigned char>(p >> 16),
                             static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p));
            }
        }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

}  // namespace tarnel::test
