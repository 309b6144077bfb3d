// A window in the place of a static control that paints itself (GTK sends no paint events to a
// static text); like a static it takes no focus. And the drawing helpers the controls share.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "res/Rgb.h"

namespace tarnel {

class OwnerDrawnStatic : public wxWindow {
  public:
    bool AcceptsFocus() const override { return false; }

  protected:
    // At rect of parent, with the static's number; the toolkit never erases it before a paint.
    bool CreateAt(wxWindow* parent, wxWindowID id, const wxRect& rect, long border);

    // Paints the whole picture, for a paint event and for ShowNow.
    virtual void PaintTo(wxDC& dc) = 0;
    // Shows the new picture at once, straight onto the window: a repaint through the toolkit
    // costs a pass over the whole dialog, many times the drawing itself.
    void ShowNow();
    // Whether a picture shown now reaches the screen: a window not on the screen gets a paint
    // event when it appears.
    bool ShowsNow() const;

  private:
    bool painted_ = false;  // before its first paint event the window has nothing to update
};

// Drawing helpers shared by the controls.
inline wxColour toColour(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

// Width 1; horizontal and vertical lines cover exactly the pixels from their start to their end,
// both included.
wxPen solidPen(const wxColour& colour);

// Fills exactly the rectangle, no outline; an empty or inverted one draws nothing.
void fillRect(wxDC& dc, const wxRect& rect, const wxBrush& brush);

// The drawing that reached a bitmap selected into a memory context: GTK draws into a surface that
// reaches the bitmap only when the bitmap is taken out of the context.
wxImage snapshot(wxMemoryDC& dc, wxBitmap& bitmap);

}  // namespace tarnel
