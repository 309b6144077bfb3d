/*
 * Helpers that make one-pixel pens, fill exact rectangles and read a memory bitmap back.
 */
#include "controls/DrawingTools.h"

namespace tarnel {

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
    // Taking the bitmap out passes the drawing into it. Selecting it again lets the caller keep
    // drawing.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    dc.SelectObject(bitmap);
    return image;
}

}  // namespace tarnel
