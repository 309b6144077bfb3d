// A window in the place of a static control that paints itself (GTK sends no paint events to a
// static text). Like a static it takes no focus.
#pragma once

#include <wx/window.h>

namespace tarnel {

class OwnerDrawnStatic : public wxWindow {
  public:
    bool AcceptsFocus() const override { return false; }

    // While one lives, the controls leave showing their new pictures to it, and at its end the
    // window repaints them all in one pass: each repaint on its own costs the toolkit a pass
    // over the whole dialog.
    class ShowTogether {
      public:
        explicit ShowTogether(wxWindow& window);
        ~ShowTogether();
        ShowTogether(const ShowTogether&) = delete;
        ShowTogether& operator=(const ShowTogether&) = delete;

      private:
        wxWindow& window_;
    };

  protected:
    // At rect of parent, with the static's number; the toolkit never erases it before a paint.
    bool CreateAt(wxWindow* parent, wxWindowID id, const wxRect& rect, long border);

    virtual void OnPaint(wxPaintEvent& event) = 0;
    // Shows the new picture at once, or with the others at the end of a ShowTogether.
    void ShowNow();
};

}  // namespace tarnel
