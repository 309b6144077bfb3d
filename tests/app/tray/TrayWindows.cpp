/*
 * Starts helper programs in a process group of their own, so stopping one ends everything it
 * started, and asks the X server what is on screen. Each query opens its own display connection,
 * named by DISPLAY in the environment, and DisplayPtr closes it on every return, so the queries
 * share no state and can run in any order. embeddedIcons walks the whole window tree,
 * shownPopupMenu looks only at the root's direct children, and screenPixels reads a rectangle of
 * the root window.
 */
#include "tests/app/tray/TrayWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>

#include "tests/support/XChildren.h"

// posix_spawnp is handed the test process's current environment, so the child sees the same
// display and settings variables as the test.
extern char** environ;

namespace tarnel::test {

BackgroundProgram::BackgroundProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    // args is taken by value and walked by non-const reference because argv needs writable char*
    // pointers, and these point into strings that must outlive the posix_spawnp call.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument vector must end with a null pointer.
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 with SETPGROUP makes the child lead a new group whose id equals its pid,
    // which Stop relies on when it signals -pid_.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawnp searches PATH for argv[0]; pid_ is reset to 0 on failure so that Started()
    // reports false and Stop does nothing.
    if (::posix_spawnp(&pid_, argv[0], nullptr, &attributes, argv.data(), environ) != 0) {
        pid_ = 0;
    }
    posix_spawnattr_destroy(&attributes);
}

BackgroundProgram::~BackgroundProgram() {
    Stop();
}

// The negative pid sends SIGTERM to every process in the child's group, while waitpid reaps only
// the direct child. Clearing pid_ makes a second Stop, or the destructor after an explicit Stop,
// do nothing.
void BackgroundProgram::Stop() {
    if (pid_ != 0) {
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
}

Trayer::Trayer()
    : BackgroundProgram({"trayer", "--edge", "top", "--align", "left", "--height", "40",
                         "--widthtype", "request"}) {}

namespace {

// Lets unique_ptr close the connection on every path out of a function.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Asks for at most one item of any type; the reply's type is None when the window lacks the
// property, so the value read is ignored and only presence counts.
bool hasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data) == Success &&
                       type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// An XEmbed client that is no longer a top-level window has been taken in by a tray.
void collect(Display* display, Window window, Atom xembed, std::vector<ScreenRect>& found) {
    const Window root = DefaultRootWindow(display);
    for (const Window child : childWindows(display, window)) {
        XWindowAttributes attributes{};
        // Children of the root are top-level windows, so an XEmbed client found there has not been
        // embedded; only deeper windows that are viewable are counted.
        if (window != root && hasProperty(display, child, xembed) &&
            XGetWindowAttributes(display, child, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            int x = 0;
            int y = 0;
            Window ignored = 0;
            // Attributes give x and y relative to the parent, so the origin is translated to root
            // coordinates.
            XTranslateCoordinates(display, child, root, 0, 0, &x, &y, &ignored);
            found.push_back({x, y, attributes.width, attributes.height});
        }
        // Recursion goes into every child, matched or not, so icons nested inside a tray's own
        // windows are found too.
        collect(display, child, xembed, found);
    }
}

}  // namespace

std::vector<ScreenRect> embeddedIcons() {
    std::vector<ScreenRect> found;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (display) {
        collect(display.get(), DefaultRootWindow(display.get()),
                XInternAtom(display.get(), "_XEMBED_INFO", False), found);
    }
    // Sorting by x gives left-to-right order; if the display cannot be opened, the result is
    // empty.
    std::sort(found.begin(), found.end(),
              [](const ScreenRect& a, const ScreenRect& b) { return a.x < b.x; });
    return found;
}

std::optional<ScreenRect> shownPopupMenu() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return std::nullopt;
    }
    Display* d = display.get();
    const Atom windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom popupMenu = XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<ScreenRect> shown;
    // XQueryTree lists the root's children from the bottom of the stacking order upward, and the
    // loop stops at the first viewable pop-up menu. As these are top-level windows, their
    // attributes' x and y are already screen coordinates.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Only the first 32-bit item of the window type is fetched, and items == 1 ensures data
        // holds exactly one Atom before it is read.
        if (XGetWindowAttributes(d, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable &&
            XGetWindowProperty(d, children[i], windowType, 0, 1, False, XA_ATOM, &type, &format,
                               &items, &after, &data) == Success &&
            data != nullptr && items == 1) {
            if (*reinterpret_cast<Atom*>(data) == popupMenu) {
                shown = ScreenRect{attributes.x, attributes.y, attributes.width, attributes.height};
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return shown;
}

// Pixels are pushed row by row, so pixel (x, y) sits at index y * width + x; for a width of 3,
// pixel (1, 2) is at 7. Masking keeps the low 24 bits, which is 0xRRGGBB on a 24- or 32-bit
// visual. The result is empty if the display or the image cannot be had.
std::vector<std::uint32_t> screenPixels(const ScreenRect& rect) {
    std::vector<std::uint32_t> pixels;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return pixels;
    }
    XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), rect.x, rect.y,
                              static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff));
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace tarnel::test
