// Activity lamp: a small framed rectangle filled with the colour of the latest refresh. Takes the
// place of an etched-frame static and keeps its colour, so a repaint of the dialog shows it again
// (GTK redraws the dialog's own area at any time).
#pragma once

#include <wx/dc.h>

#include <optional>

#include "controls/OwnerDrawnStatic.h"
#include "res/Rgb.h"

namespace tarnel {

// Fills rect (the lamp's client rectangle shrunk by one pixel on every side) with the colour.
void PaintLamp(wxDC& dc, const wxRect& rect, Rgb colour);

class CMonLamp : public OwnerDrawnStatic {
  public:
    // At rect of parent (the static's rectangle and number), with a one-pixel etched edge.
    bool Create(wxWindow* parent, wxWindowID id, const wxRect& rect);

    // Paints the colour at once and keeps it for later repaints.
    void ShowColour(Rgb colour);

    // The rectangle the colour fills, in client coordinates.
    wxRect LampRect() const;
    std::optional<Rgb> GetColour() const { return colour_; }

  private:
    void PaintTo(wxDC& dc) override;

    std::optional<Rgb> colour_;  // none until the first refresh
};

}  // namespace tarnel
