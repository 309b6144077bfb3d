#include "controls/OwnerDrawnStatic.h"

namespace tarnel {

namespace {

int showingTogether = 0;  // the user interface has one thread

}  // namespace

OwnerDrawnStatic::ShowTogether::ShowTogether(wxWindow& window) : window_(window) {
    ++showingTogether;
}

OwnerDrawnStatic::ShowTogether::~ShowTogether() {
    --showingTogether;
    window_.Update();
}

void OwnerDrawnStatic::ShowNow() {
    Refresh(false);
    if (showingTogether == 0) {
        Update();
    }
}

bool OwnerDrawnStatic::CreateAt(wxWindow* parent, wxWindowID id, const wxRect& rect, long border) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), border)) {
        return false;
    }
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
    return true;
}

}  // namespace tarnel
