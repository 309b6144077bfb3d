// A window in the place of a static control that paints itself (GTK sends no paint events to a
// static text). Like a static it takes no focus.
#pragma once

#include <wx/window.h>

class wxDC;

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

}  // namespace tarnel
