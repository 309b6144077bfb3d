// A copy of a memory picture kept in the display server beside the window that shows it:
// showing it is then a copy inside the server instead of sending every pixel again.
#pragma once

#include <memory>

class wxColour;
class wxDC;
class wxRect;
class wxWindow;
struct _cairo;
struct _cairo_surface;

namespace tarnel {

class ServerImage {
  public:
    // Beside window, which must already be on the screen; false when the server gives none.
    bool Create(wxWindow& window, int width, int height);
    bool IsOk() const { return surface_ != nullptr; }

    // Copies the columns from x0 up to x1 of the picture drawn into source.
    void CopyColumns(wxDC& source, int x0, int x1);
    // Shows width x height of it from column sourceX at the origin of target.
    void ShowPart(wxDC& target, int sourceX, int width, int height);
    // The same straight onto the window it was made beside, with mark filled in colour over it,
    // without the device context whose making costs more than the copy; false when it has none.
    bool ShowOn(wxWindow& window, int sourceX, int width, int height, const wxRect& mark,
                const wxColour& colour);

  private:
    void paint(_cairo* to, int sourceX, int width, int height);

    struct Release {
        void operator()(_cairo_surface* surface) const;
    };
    std::unique_ptr<_cairo_surface, Release> surface_;
    int height_ = 0;
};

}  // namespace tarnel
