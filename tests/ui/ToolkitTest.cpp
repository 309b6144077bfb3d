#include <gtest/gtest.h>

// After the test framework: X11's macros (None, Bool) would rename its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace tarnel {
namespace {

// A window of another client, gone before any request about it reaches the server.
Window vanishedWindow() {
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) {
        return 0;
    }
    const Window window =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XSync(other, False);
    XCloseDisplay(other);
    return window;
}

// GTK ends the program on an X error it was not told to expect: requests that only map, unmap,
// move or destroy a window that vanished end nothing, and the errors GTK traps still reach it.
TEST(Toolkit, RequestsAboutAVanishedWindowEndNothingAndTrapsStillSeeErrors) {
    GdkDisplay* gdk = gdk_display_get_default();
    ASSERT_TRUE(GDK_IS_X11_DISPLAY(gdk));
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    const Window gone = vanishedWindow();
    ASSERT_NE(gone, 0u);

    XMapWindow(display, gone);
    XUnmapWindow(display, gone);
    XMoveWindow(display, gone, 5, 5);
    const unsigned char title[] = "gone";
    XChangeProperty(display, gone, XA_WM_NAME, XA_STRING, 8, PropModeReplace, title, 4);
    XDeleteProperty(display, gone, XA_WM_NAME);
    XSelectInput(display, gone, NoEventMask);
    XDestroyWindow(display, gone);
    XSync(display, False);

    gdk_x11_display_error_trap_push(gdk);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, gone, &attributes);
    EXPECT_EQ(gdk_x11_display_error_trap_pop(gdk), BadWindow);
}

}  // namespace
}  // namespace tarnel
