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

    // At rect of parent (the static's rectangle and number); the drawing takes the client size.
    // Set the scale, first value, decimals and colour before the window is first painted.
    bool Create(wxWindow* parent, wxWindowID id, const wxRect& rect);

    // Copied, cut to 63 bytes.
    void SetUnit(std::string_view unit);
    // The value at full scale; the scale starts at 0. Takes effect at the next value shown.
    void SetFullScale(double max) { fullScale_ = max; }
    double FullScale() const { return fullScale_; }
    // The value the first paint shows, before any is given.
    void SetFirstValue(std::int64_t value) { firstValue_ = value; }
    std::int64_t FirstValue() const { return firstValue_; }
    // Decimals of the value under the bar.
    void SetDecimals(int decimals) { decimals_ = decimals; }
    int Decimals() const { return decimals_; }
    void SetValueColour(const wxColour& colour) { textColour_ = colour; }
    // The client size taken by Create: the size of the memory image.
    wxSize DrawingSize() const { return {width_, height_}; }

    // Draw into the memory image and show it at once; nothing happens before the first paint.
    void ShowValue(double value);
    void ShowValues(double value, double second);

    bool IsInitialized() const { return initialized_; }
    // The whole memory image, the size of the control; invalid before the first paint.
    wxImage GetImage();

  private:
    void PaintTo(wxDC& dc) override;
    void BuildImage();
    void DrawAndPresent(double value, const double* second);
    void Draw(double value, const double* second);
    void DrawSegmentRow(const wxPen& pen, int row);

    std::int64_t firstValue_ = 0;
    double fullScale_ = 100.0;
    int width_ = 0;
    int height_ = 0;
    wxColour backColour_{0, 0, 0};
    wxColour textColour_{0, 255, 0};
    int decimals_ = 0;
    char unit_[64] = "%";
    bool initialized_ = false;
    // What the image shows now: the same values again need no drawing, and every repaint costs
    // the toolkit a pass over the dialog.
    struct Shown {
        double value = 0;
        bool hasSecond = false;
        double second = 0;
        double max = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
    bool hasShown_ = false;
    GaugeLayout layout_;
    wxBitmap image_;
    wxMemoryDC imageDc_;
    wxFont font_;
    wxBrush backBrush_;
    wxPen litPen_;
    wxPen secondPen_;
    wxPen unlitPen_;
};

}  // namespace tarnel
