#include "controls/CMonGauge.h"

#include <wx/dc.h>

#include <algorithm>
#include <cstring>

#include "controls/DrawingTools.h"

namespace tarnel {
namespace {

constexpr int kFontHeight = 14;

}  // namespace

CMonGauge::CMonGauge()
    : m_penLit(solidPen(wxColour(0, 255, 0))),
      m_penSecond(solidPen(wxColour(255, 0, 0))),
      m_penUnlit(solidPen(wxColour(0, 96, 0))) {}

bool CMonGauge::Create(wxWindow* parent, wxWindowID id, const wxRect& rect) {
    if (!CreateAt(parent, id, rect, wxBORDER_NONE)) {
        return false;
    }
    GetClientSize(&m_nWidth, &m_nHeight);
    return true;
}

void CMonGauge::SetUnit(std::string_view unit) {
    const std::size_t length = std::min(unit.size(), sizeof m_szUnit - 1);
    std::memcpy(m_szUnit, unit.data(), length);
    m_szUnit[length] = '\0';
}

void CMonGauge::ShowValue(double value) {
    DrawAndPresent(value, nullptr);
}

void CMonGauge::ShowValues(double value, double second) {
    DrawAndPresent(value, &second);
}

void CMonGauge::DrawAndPresent(double value, const double* second) {
    if (!m_bInitialized) {
        return;
    }
    const Shown shown{value, second != nullptr, second != nullptr ? *second : 0, m_dMax};
    if (m_bShown && m_shown == shown) {
        return;
    }
    m_shown = shown;
    m_bShown = true;
    Draw(value, second);
    ShowNow();
}

wxImage CMonGauge::GetImage() {
    return m_bInitialized ? snapshot(m_dcMem, m_bmpMem) : wxImage();
}

void CMonGauge::PaintTo(wxDC& dc) {
    if (!m_bInitialized) {
        BuildImage();
    }
    dc.Blit(0, 0, m_nWidth, m_nHeight, &m_dcMem, 0, 0);
}

void CMonGauge::BuildImage() {
    // Only what is shown: a picture larger than the control would be memory never seen.
    m_bmpMem.Create(std::max(m_nWidth, 1), std::max(m_nHeight, 1));
    m_dcMem.SelectObject(m_bmpMem);
    m_brushBack = wxBrush(m_crBack);
    m_font = GetFont();
    m_font.SetFamily(wxFONTFAMILY_TELETYPE);
    m_font.SetFaceName("Monospace");
    m_font.SetPixelSize(wxSize(0, kFontHeight));
    m_layout = gaugeLayout(m_nWidth, m_nHeight);
    m_bInitialized = true;
    Draw(static_cast<double>(m_nInitialValue), nullptr);
}

void CMonGauge::Draw(double value, const double* second) {
    fillRect(m_dcMem, wxRect(0, 0, m_nWidth, m_nHeight), m_brushBack);
    const int n = m_layout.segments;
    for (int i = 0; i < n; ++i) {
        const int row = segmentRow(m_layout, i);
        const SegmentState state = segmentState(i, n, m_dMax, value);
        DrawSegmentRow(state == SegmentState::Lit ? m_penLit : m_penUnlit, row);
        DrawSegmentRow(state == SegmentState::Unlit ? m_penUnlit : m_penLit, row + 1);
        if (second != nullptr && segmentState(i, n, m_dMax, *second) == SegmentState::Lit) {
            DrawSegmentRow(m_penSecond, row);
            DrawSegmentRow(m_penSecond, row + 1);
        }
    }
    fillRect(m_dcMem, wxRect(gapLeft(m_layout), m_layout.barTop, 2, m_layout.barHeight),
             m_brushBack);

    const wxString text = wxString::FromUTF8(gaugeValueText(value, m_nDecimals, m_szUnit));
    m_dcMem.SetFont(m_font);
    m_dcMem.SetTextForeground(m_crText);
    m_dcMem.SetTextBackground(m_crBack);
    m_dcMem.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const wxSize extent = m_dcMem.GetTextExtent(text);
    m_dcMem.DrawText(text, m_layout.textX - extent.x / 2, m_layout.textY);
}

void CMonGauge::DrawSegmentRow(const wxPen& pen, int row) {
    m_dcMem.SetPen(pen);
    m_dcMem.DrawLine(m_layout.barLeft, row, m_layout.barRight - 1, row);
}

}  // namespace tarnel
