/*
 * Answers questions about top-level X windows and sends the requests a user would make through the
 * window manager; every public method opens its own display connection, which closes when its
 * pointer goes out of scope. find walks the window tree depth-first from the root and takes the
 * first window whose name matches exactly, is viewable and has _NET_FRAME_EXTENTS set. describeAll
 * walks the same tree to list every named window for a failure's message. frame adds the extents
 * back onto the client area. close, minimise and moveTo send client messages to the root window,
 * where the window manager takes them up.
 */
#include "tests/app/main/TopLevelWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <memory>
#include <sstream>

#include "tests/support/XChildren.h"

namespace tarnel::test {
namespace {

// Deleter for DisplayPtr, so that the connection is closed through XCloseDisplay on every return
// path.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// With nullptr, Xlib connects to the display that DISPLAY names; a failed connection gives a null
// pointer, which every caller checks.
DisplayPtr openDisplay() {
    return DisplayPtr(XOpenDisplay(nullptr));
}

// left, right, top, bottom; nullopt until the window manager has set them.
std::optional<std::array<long, 4>> frameExtents(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<std::array<long, 4>> extents;
    // The result is set only when the call succeeds and exactly four items come back, so a
    // property that is missing or short gives nullopt.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data != nullptr && items == 4) {
        // Xlib hands format-32 properties back as an array of long, whatever the size of long,
        // hence this cast.
        const auto* values = reinterpret_cast<const long*>(data);
        extents = std::array<long, 4>{values[0], values[1], values[2], values[3]};
    }
    // Freed even when the item count was wrong, since data can still have been returned.
    if (data != nullptr) {
        XFree(data);
    }
    return extents;
}

// True only when the window has a name and it equals title exactly; the fetched name is freed in
// either case.
bool titled(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    const bool same = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
    if (name != nullptr) {
        XFree(name);
    }
    return same;
}

// Requiring frame extents means a window that is mapped but not yet framed is not found, so
// callers polling find wait until the window manager has placed it; 0 means no window in this
// subtree matched.
Window findFramed(Display* display, Window window, const std::string& title) {
    XWindowAttributes attributes{};
    if (titled(display, window, title) && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable && frameExtents(display, window)) {
        return window;
    }
    for (const Window child : childWindows(display, window)) {
        if (const Window found = findFramed(display, child, title); found != 0) {
            return found;
        }
    }
    return 0;
}

// Each named window adds, for example, "Tarnel" viewable framed; unnamed windows add nothing, but
// their named descendants are still listed.
void describeTitled(Display* display, Window window, std::ostringstream& out) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        XWindowAttributes attributes{};
        const bool viewable = XGetWindowAttributes(display, window, &attributes) != 0 &&
                              attributes.map_state == IsViewable;
        out << " \"" << name << "\"" << (viewable ? " viewable" : " unmapped")
            << (frameExtents(display, window) ? " framed" : " unframed") << ";";
        XFree(name);
    }
    for (const Window child : childWindows(display, window)) {
        describeTitled(display, child, out);
    }
}

// A format-32 client message about window, sent to the root with the substructure masks, is how
// EWMH requests reach the window manager; XFlush sends it at once instead of leaving it in Xlib's
// buffer.
void sendToRoot(Display* display, Window window, const char* message, std::array<long, 5> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace

// A 640 by 480 frame at (40, 30) prints as 640x480+40+30.
std::ostream& operator<<(std::ostream& os, const FrameRect& r) {
    return os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

std::optional<TopLevelWindow> TopLevelWindow::find(const std::string& title) {
    const DisplayPtr display = openDisplay();
    if (!display) {
        return std::nullopt;
    }
    const Window window = findFramed(display.get(), DefaultRootWindow(display.get()), title);
    return window == 0 ? std::nullopt : std::optional(TopLevelWindow(window));
}

std::string TopLevelWindow::describeAll() {
    const DisplayPtr display = openDisplay();
    if (!display) {
        return "no display";
    }
    std::ostringstream out;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A window manager counts as running when the root's _NET_SUPPORTING_WM_CHECK holds exactly
    // one window.
    const bool managed =
        XGetWindowProperty(display.get(), DefaultRootWindow(display.get()),
                           XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        items == 1;
    if (data != nullptr) {
        XFree(data);
    }
    out << (managed ? "window manager running;" : "no window manager;");
    describeTitled(display.get(), DefaultRootWindow(display.get()), out);
    return out.str();
}

FrameRect TopLevelWindow::frame() const {
    const DisplayPtr display = openDisplay();
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Any failed X call gives an all-zero rectangle.
    if (!display || XGetWindowAttributes(display.get(), window_, &attributes) == 0 ||
        XTranslateCoordinates(display.get(), window_, DefaultRootWindow(display.get()), 0, 0, &x,
                              &y, &child) == 0) {
        return {};
    }
    // Zero extents make an unframed window report its client rectangle unchanged. For example, a
    // 600 by 400 client at (45, 60) with extents left 5, right 5, top 30, bottom 5 gives a 610 by
    // 435 frame at (40, 30).
    const auto extents = frameExtents(display.get(), window_).value_or(std::array<long, 4>{});
    const auto [left, right, top, bottom] = extents;
    return {x - static_cast<int>(left), y - static_cast<int>(top),
            attributes.width + static_cast<int>(left + right),
            attributes.height + static_cast<int>(top + bottom)};
}

std::vector<std::string> TopLevelWindow::allowedActions() const {
    std::vector<std::string> names;
    const DisplayPtr display = openDisplay();
    if (!display) {
        return names;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // At most 64 atoms are read; the list is empty when there is no display or no such property.
    if (XGetWindowProperty(display.get(), window_,
                           XInternAtom(display.get(), "_NET_WM_ALLOWED_ACTIONS", False), 0, 64,
                           False, XA_ATOM, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) {
            char* name = XGetAtomName(display.get(), atoms[i]);
            if (name != nullptr) {
                names.emplace_back(name);
                XFree(name);
            }
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return names;
}

void TopLevelWindow::close() const {
    // _NET_CLOSE_WINDOW: the window manager asks the window as its close box does.
    if (const DisplayPtr display = openDisplay()) {
        // The data words are the timestamp and source indication 2, which EWMH defines as a pager
        // or other direct user action.
        sendToRoot(display.get(), window_, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0, 0, 0});
    }
}

void TopLevelWindow::minimise() const {
    // WM_CHANGE_STATE to IconicState: what a title bar's button and xdotool's windowminimize ask.
    if (const DisplayPtr display = openDisplay()) {
        // The window manager handles IconicState by iconifying the window; it then stops being
        // viewable, and find no longer returns it.
        sendToRoot(display.get(), window_, "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0});
    }
}

void TopLevelWindow::moveTo(int x, int y) const {
    // _NET_MOVERESIZE_WINDOW from a pager (source 2), x and y given, north-west gravity.
    if (const DisplayPtr display = openDisplay()) {
        // The bits for width and height (10 and 11) stay clear, so the zeros sent for them are
        // ignored and only the position changes.
        constexpr long kFlags = NorthWestGravity | (1L << 8) | (1L << 9) | (2L << 12);
        sendToRoot(display.get(), window_, "_NET_MOVERESIZE_WINDOW", {kFlags, x, y, 0, 0});
    }
}

}  // namespace tarnel::test
