// A frame on the virtual display that holds the controls under test, waiting for what the display
// does late (mapping, painting), and reading what the screen really shows.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <ostream>

#include "res/Rgb.h"
#include "tests/support/wx/WaitUntil.h"

namespace tarnel {

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

namespace test {

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kDarkGreen{0, 96, 0};
inline constexpr Rgb kGridGreen{0, 64, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};

inline Rgb pixel(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The pixels the screen shows in a window's client area (the window's own context would answer
// from the toolkit's cache).
wxImage screenPixels(wxWindow* window);

class ControlFrame {
  public:
    // The panel stands for the dialog: a frame would stretch a single child over its client area.
    ControlFrame()
        : frame_(new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(20, 20), wxSize(400, 240))),
          panel_(new wxPanel(frame_)) {}
    ~ControlFrame() { delete frame_; }
    ControlFrame(const ControlFrame&) = delete;
    ControlFrame& operator=(const ControlFrame&) = delete;

    // The parent of the controls.
    wxPanel* get() const { return panel_; }

    void show() { frame_->Show(); }

    // Shows the frame and waits for the control's first paint.
    template <typename Control>
    void showAndPaint(Control* control) {
        show();
        ASSERT_TRUE(waitUntil([&] { return control->IsInitialized(); }));
    }

  private:
    wxFrame* frame_;
    wxPanel* panel_;
};

}  // namespace test
}  // namespace tarnel
