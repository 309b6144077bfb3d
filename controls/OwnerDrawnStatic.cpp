#include "controls/OwnerDrawnStatic.h"

#include <wx/dcclient.h>

namespace tarnel {

void OwnerDrawnStatic::ShowNow() {
    if (!ShowsNow()) {
        return;
    }
    wxClientDC dc(this);
    PaintTo(dc);
}

bool OwnerDrawnStatic::ShowsNow() const {
    return painted_ && IsShownOnScreen();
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
