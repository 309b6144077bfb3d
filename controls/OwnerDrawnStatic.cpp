/*
 * Paints the self-drawn statics. Paint events and ShowNow both go through the subclass's PaintTo,
 * but ShowNow draws only after a first paint event and while the window is on screen. Also holds
 * the pen, fill and bitmap-snapshot helpers the controls share.
 */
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
    // This is set before Create so the window is never erased under a paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), border)) {
        return false;
    }
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        PaintTo(dc);
        // painted_ is set only here, so ShowNow stays idle until the toolkit has painted once.
        painted_ = true;
    });
    return true;
}

wxPen solidPen(const wxColour& colour) {
    wxPen pen(colour, 1, wxPENSTYLE_SOLID);
    pen.SetCap(wxCAP_PROJECTING);
    return pen;
}

void fillRect(wxDC& dc, const wxRect& rect, const wxBrush& brush) {
    if (rect.IsEmpty()) {
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(brush);
    dc.DrawRectangle(rect);
}

wxImage snapshot(wxMemoryDC& dc, wxBitmap& bitmap) {
    // The bitmap is taken out of the context so it receives the drawing, then selected back in so
    // drawing can go on.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    dc.SelectObject(bitmap);
    return image;
}

}  // namespace tarnel
