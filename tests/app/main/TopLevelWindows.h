// What the X server and the window manager say about a top-level window, found by its title, and
// the requests a user makes of it through the window manager.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarnel::test {

// The outer rectangle of a window with its frame, in screen pixels.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const FrameRect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FrameRect& r);

// A shown top-level window of the display whose title is exactly `title`; the window manager has
// framed it (its frame extents are set).
class TopLevelWindow {
  public:
    // The first such window; nullopt while there is none.
    static std::optional<TopLevelWindow> find(const std::string& title);
    // For a failure's message: every titled window of the display, whether it is viewable and
    // framed, and whether a window manager says it runs.
    static std::string describeAll();

    FrameRect frame() const;
    // _NET_WM_ALLOWED_ACTIONS: the names of the actions the window manager offers for it.
    std::vector<std::string> allowedActions() const;
    // As a user would: the close box, the minimise button, and dragging the frame to (x, y).
    void close() const;
    void minimise() const;
    void moveTo(int x, int y) const;

  private:
    explicit TopLevelWindow(unsigned long window) : window_(window) {}

    unsigned long window_;
};

}  // namespace tarnel::test
