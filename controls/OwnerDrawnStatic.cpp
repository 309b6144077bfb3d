#include "controls/OwnerDrawnStatic.h"

namespace tarnel {

bool OwnerDrawnStatic::CreateAt(wxWindow* parent, wxWindowID id, const wxRect& rect, long border) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), border)) {
        return false;
    }
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
    return true;
}

}  // namespace tarnel
