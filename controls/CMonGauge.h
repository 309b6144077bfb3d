// Bar gauge: a column of two-row segments lit from the bottom, split by a narrow gap, with the
// value and its unit underneath; optionally a second value laid over in red. Takes the place of
// a static control and paints from its memory image.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cstdint>
#include <string_view>

#include "controls/GaugeLayout.h"
#include "controls/OwnerDrawnStatic.h"

namespace tarnel {

class CMonGauge : public OwnerDrawnStatic {
  public:
    CMonGauge();

    // At rect of parent (the static's rectangle and number); sets m_nWidth and m_nHeight from the
    // client size. Set the members below before the window is first painted.
    bool Create(wxWindow* parent, wxWindowID id, const wxRect& rect);

    // Copied, cut to 63 bytes.
    void SetUnit(std::string_view unit);

    // Draw into the memory image and show it at once; nothing happens before the first paint.
    void ShowValue(double value);
    void ShowValues(double value, double second);

    bool IsInitialized() const { return m_bInitialized; }
    // The whole memory image, the size of the control; invalid before the first paint.
    wxImage GetImage();

    std::int64_t m_nInitialValue = 0;  // shown by the first paint
    double m_dMax = 100.0;             // full scale; the scale starts at 0
    int m_nWidth = 0;
    int m_nHeight = 0;
    wxColour m_crBack{0, 0, 0};
    wxColour m_crText{0, 255, 0};
    int m_nDecimals = 0;

  private:
    void PaintTo(wxDC& dc) override;
    void BuildImage();
    void DrawAndPresent(double value, const double* second);
    void Draw(double value, const double* second);
    void DrawSegmentRow(const wxPen& pen, int row);

    char m_szUnit[64] = "%";
    bool m_bInitialized = false;
    // What the image shows now: the same values again need no drawing, and every repaint costs
    // the toolkit a pass over the dialog.
    struct Shown {
        double value = 0;
        bool hasSecond = false;
        double second = 0;
        double max = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown m_shown;
    bool m_bShown = false;
    GaugeLayout m_layout;
    wxBitmap m_bmpMem;
    wxMemoryDC m_dcMem;
    wxFont m_font;
    wxBrush m_brushBack;
    wxPen m_penLit;
    wxPen m_penSecond;
    wxPen m_penUnlit;
};

}  // namespace tarnel
