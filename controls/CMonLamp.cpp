/*
 * The whole client area is filled with the button-shadow colour, which leaves a one-pixel frame.
 * The inside gets the kept colour, or the parent's background before any colour is set. ShowColour
 * repaints only when the colour changes.
 */
#include "controls/CMonLamp.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "controls/OwnerDrawnStatic.h"

namespace tarnel {

void PaintLamp(wxDC& dc, const wxRect& rect, Rgb colour) {
    fillRect(dc, rect, wxBrush(toColour(colour)));
}

bool CMonLamp::Create(wxWindow* parent, wxWindowID id, const wxRect& rect) {
    return CreateAt(parent, id, rect, wxBORDER_NONE);
}

void CMonLamp::ShowColour(Rgb colour) {
    // Every repaint costs the toolkit a pass over the dialog; an unchanged lamp needs none.
    if (colour_ == colour) {
        return;
    }
    colour_ = colour;
    ShowNow();
}

wxRect CMonLamp::LampRect() const {
    // Deflate(1) takes one pixel off every side, which is the frame.
    return wxRect(GetClientSize()).Deflate(1);
}

void CMonLamp::PaintTo(wxDC& dc) {
    fillRect(dc, wxRect(GetClientSize()),
             wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    const wxRect inside = LampRect();
    if (colour_) {
        PaintLamp(dc, inside, *colour_);
    } else {
        fillRect(dc, inside, wxBrush(GetParent()->GetBackgroundColour()));
    }
}

}  // namespace tarnel
