// The viewer's chart: drawn by the log's chart drawing through the toolkit's cairo context, moved
// through time by the wheel, by dragging and by the keys.
#pragma once

#include <wx/window.h>

#include <functional>
#include <optional>

namespace tarnel::viewer {

class ChartPane : public wxWindow {
  public:
    struct Actions {
        // Draws the chart at the window's size.
        std::function<void(cairo_t*, int width, int height)> draw;
        std::function<std::optional<double>(double x)> timeAtX;
        std::function<void(double anchor, double factor)> zoomAround;
        std::function<void(double seconds)> panBy;
        // A click without a drag: the cursor goes to the sample at that time.
        std::function<void(double time)> pointAt;
        // Every key the chart does not take itself.
        std::function<bool(const wxKeyEvent&)> key;
    };

    ChartPane(wxWindow* parent, Actions actions);

    bool AcceptsFocus() const override { return true; }

  private:
    void OnPaint(wxPaintEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    Actions actions_;
    std::optional<int> pressedX_;  // while the left button is down
    int lastDragX_ = 0;
    bool dragged_ = false;
};

}  // namespace tarnel::viewer
