// A notification area on the test's display, and what the X server shows of it: the embedded icon
// windows and their pixels.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnel::test {

// A program of the test's in a process group of its own, ended with everything it started.
class BackgroundProgram {
  public:
    explicit BackgroundProgram(std::vector<std::string> args);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return pid_ != 0; }
    void Stop();

  private:
    pid_t pid_ = 0;
};

// A notification area (trayer, along the top-left of the screen) for the life of the object.
class Trayer : public BackgroundProgram {
  public:
    Trayer();
};

// The Xfce panel along the top of the screen, whose notification area hosts StatusNotifierItems
// and XEmbed icons; it keeps its settings where XDG_CONFIG_HOME says.
class XfcePanel : public BackgroundProgram {
  public:
    XfcePanel() : BackgroundProgram({"xfce4-panel"}) {}
};

struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

// Windows embedded in a notification area and shown, left to right.
std::vector<ScreenRect> embeddedIcons();

// Where a pop-up menu is open on the screen, if one is.
std::optional<ScreenRect> shownPopupMenu();

// The pixels of a screen rectangle as 0xRRGGBB, row by row.
std::vector<std::uint32_t> screenPixels(const ScreenRect& rect);

}  // namespace tarnel::test
