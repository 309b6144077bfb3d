#include "controls/OwnerDrawnStatic.h"

#include <wx/dcclient.h>

namespace tarnel {

void OwnerDrawnStatic::ShowNow() {
    // A window not on the screen gets a paint event when it appears.
    if (!painted_ || !IsShownOnScreen()) {
        return;
    }
    wxClientDC dc(this);
    PaintTo(dc);
}

bool OwnerDrawnStatic::CreateAt(wxWindow* parent, wxWindowID id, const wxRect& rect, long border) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), border)) {
        return false;
    }
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        PaintTo(dc);
        painted_ = true;
    });
    return true;
}

}  // namespace tarnel
