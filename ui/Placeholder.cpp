/*
 * A borderless child window holds a template control's place: a black rectangle through its
 * background colour alone, an etched frame by drawing two outlines on each paint.
 */
#include "ui/Placeholder.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace tarnel::ui {

Placeholder::Placeholder(wxWindow* parent, int id, const wxRect& rect, res::ControlKind kind)
    : wxWindow(parent, id, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE), kind_(kind) {
    if (kind == res::ControlKind::BlackRect) {
        SetBackgroundColour(*wxBLACK);
    } else {
        Bind(wxEVT_PAINT, &Placeholder::OnPaint, this);
    }
}

// An etched frame: a shadow outline with a highlight outline one pixel right and down.
void Placeholder::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT)));
    // The highlight is drawn first, so the shadow drawn one pixel up and left covers it where they
    // cross. Widths of size-1 keep the right and bottom edges inside the client area.
    dc.DrawRectangle(1, 1, size.x - 1, size.y - 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    dc.DrawRectangle(0, 0, size.x - 1, size.y - 1);
}

}  // namespace tarnel::ui
