// Drawing helpers shared by the controls.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "res/Rgb.h"

namespace tarnel {

inline wxColour toColour(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

// Width 1; horizontal and vertical lines cover exactly the pixels from their start to their end,
// both included.
wxPen solidPen(const wxColour& colour);

// Fills exactly the rectangle, no outline; an empty or inverted one draws nothing.
void fillRect(wxDC& dc, const wxRect& rect, const wxBrush& brush);

// The drawing that reached a bitmap selected into a memory context: GTK draws into a surface that
// reaches the bitmap only when the bitmap is taken out of the context.
wxImage snapshot(wxMemoryDC& dc, wxBitmap& bitmap);

}  // namespace tarnel
