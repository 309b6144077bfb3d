/*
 * Draws the gauge into a memory bitmap the size of the client area, and each paint copies that
 * bitmap to the window. The bitmap, font and layout are built at the first paint, which draws
 * firstValue_; before that ShowValue and ShowValues do nothing. A later value redraws the whole
 * bitmap only when the value, the second value or the full scale differs from what was last drawn,
 * and then asks for an immediate repaint.
 */
#include "controls/CMonGauge.h"

#include <wx/dc.h>

#include <algorithm>
#include <cstring>

#include "controls/OwnerDrawnStatic.h"

namespace tarnel {
namespace {

constexpr int kFontHeight = 14;

}  // namespace

CMonGauge::CMonGauge()
    : litPen_(solidPen(wxColour(0, 255, 0))),
      secondPen_(solidPen(wxColour(255, 0, 0))),
      unlitPen_(solidPen(wxColour(0, 96, 0))) {}

bool CMonGauge::Create(wxWindow* parent, wxWindowID id, const wxRect& rect) {
    if (!CreateAt(parent, id, rect, wxBORDER_NONE)) {
        return false;
    }
    GetClientSize(&width_, &height_);
    return true;
}

void CMonGauge::SetUnit(std::string_view unit) {
    // One byte is kept for the terminator, so a 100-byte unit keeps only its first 63 bytes.
    const std::size_t length = std::min(unit.size(), sizeof unit_ - 1);
    std::memcpy(unit_, unit.data(), length);
    unit_[length] = '\0';
}

void CMonGauge::ShowValue(double value) {
    DrawAndPresent(value, nullptr);
}

void CMonGauge::ShowValues(double value, double second) {
    DrawAndPresent(value, &second);
}

void CMonGauge::DrawAndPresent(double value, const double* second) {
    if (!initialized_) {
        return;
    }
    // fullScale_ is part of the compared state, so a changed scale redraws even an unchanged
    // value.
    const Shown shown{value, second != nullptr, second != nullptr ? *second : 0, fullScale_};
    if (hasShown_ && shown_ == shown) {
        return;
    }
    shown_ = shown;
    hasShown_ = true;
    Draw(value, second);
    ShowNow();
}

wxImage CMonGauge::GetImage() {
    return initialized_ ? snapshot(imageDc_, image_) : wxImage();
}

void CMonGauge::PaintTo(wxDC& dc) {
    if (!initialized_) {
        BuildImage();
    }
    dc.Blit(0, 0, width_, height_, &imageDc_, 0, 0);
}

void CMonGauge::BuildImage() {
    // Only what is shown: a picture larger than the control would be memory never seen.
    image_.Create(std::max(width_, 1), std::max(height_, 1));
    imageDc_.SelectObject(image_);
    backBrush_ = wxBrush(backColour_);
    font_ = GetFont();
    font_.SetFamily(wxFONTFAMILY_TELETYPE);
    font_.SetFaceName("Monospace");
    font_.SetPixelSize(wxSize(0, kFontHeight));
    layout_ = gaugeLayout(width_, height_);
    initialized_ = true;
    // firstValue_ is an integer, and the first picture has no second value.
    Draw(static_cast<double>(firstValue_), nullptr);
}

void CMonGauge::Draw(double value, const double* second) {
    fillRect(imageDc_, wxRect(0, 0, width_, height_), backBrush_);
    const int n = layout_.segments;
    for (int i = 0; i < n; ++i) {
        const int row = segmentRow(layout_, i);
        const SegmentState state = segmentState(i, n, fullScale_, value);
        // The upper row is lit only for a fully lit segment; the lower row is lit unless the
        // segment is unlit, so a half-lit segment shows only its lower row.
        DrawSegmentRow(state == SegmentState::Lit ? litPen_ : unlitPen_, row);
        DrawSegmentRow(state == SegmentState::Unlit ? unlitPen_ : litPen_, row + 1);
        // The red value repaints both rows of only the segments it fully lights; its half-lit
        // segments keep the main value's colours.
        if (second != nullptr && segmentState(i, n, fullScale_, *second) == SegmentState::Lit) {
            DrawSegmentRow(secondPen_, row);
            DrawSegmentRow(secondPen_, row + 1);
        }
    }
    // The 2-pixel gap is cut after the segments are drawn, so it splits every row.
    fillRect(imageDc_, wxRect(gapLeft(layout_), layout_.barTop, 2, layout_.barHeight), backBrush_);

    const wxString text = wxString::FromUTF8(gaugeValueText(value, decimals_, unit_));
    imageDc_.SetFont(font_);
    imageDc_.SetTextForeground(textColour_);
    imageDc_.SetTextBackground(backColour_);
    imageDc_.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const wxSize extent = imageDc_.GetTextExtent(text);
    // The text is centred on textX by subtracting half its measured width.
    imageDc_.DrawText(text, layout_.textX - extent.x / 2, layout_.textY);
}

void CMonGauge::DrawSegmentRow(const wxPen& pen, int row) {
    imageDc_.SetPen(pen);
    imageDc_.DrawLine(layout_.barLeft, row, layout_.barRight - 1, row);
}

}  // namespace tarnel
