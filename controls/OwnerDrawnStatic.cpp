#include "controls/OwnerDrawnStatic.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <vector>

namespace tarnel {

namespace {

// The user interface has one thread.
int showingTogether = 0;
std::vector<OwnerDrawnStatic*> keptBack;

}  // namespace

OwnerDrawnStatic::ShowTogether::ShowTogether() {
    ++showingTogether;
}

OwnerDrawnStatic::ShowTogether::~ShowTogether() {
    if (--showingTogether > 0) {
        return;
    }
    std::vector<OwnerDrawnStatic*> windows;
    windows.swap(keptBack);
    for (OwnerDrawnStatic* window : windows) {
        window->PaintOnScreen();
    }
}

OwnerDrawnStatic::~OwnerDrawnStatic() {
    std::erase(keptBack, this);
}

void OwnerDrawnStatic::ShowNow() {
    if (showingTogether == 0) {
        PaintOnScreen();
    } else if (std::find(keptBack.begin(), keptBack.end(), this) == keptBack.end()) {
        keptBack.push_back(this);
    }
}

void OwnerDrawnStatic::PaintOnScreen() {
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
