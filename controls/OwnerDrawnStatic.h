// A window in the place of a static control that paints itself (GTK sends no paint events to a
// static text). Like a static it takes no focus.
#pragma once

#include <wx/window.h>

namespace tarnel {

class OwnerDrawnStatic : public wxWindow {
  public:
    bool AcceptsFocus() const override { return false; }

  protected:
    // At rect of parent, with the static's number; the toolkit never erases it before a paint.
    bool CreateAt(wxWindow* parent, wxWindowID id, const wxRect& rect, long border);

    virtual void OnPaint(wxPaintEvent& event) = 0;
};

}  // namespace tarnel
