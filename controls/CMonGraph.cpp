#include "controls/CMonGraph.h"

#include <wx/dc.h>

#include <algorithm>

#include "controls/DrawingTools.h"

namespace tarnel {

CMonGraph::CMonGraph()
    : m_penMain(solidPen(wxColour(0, 255, 0))),
      m_penSub(solidPen(wxColour(255, 0, 0))),
      m_penGrid(solidPen(wxColour(0, 64, 0))),
      m_penCursor(solidPen(wxColour(255, 255, 0))) {}

bool CMonGraph::Create(wxWindow* parent, wxWindowID id, const wxRect& rect) {
    if (!CreateAt(parent, id, rect, wxBORDER_SUNKEN)) {
        return false;
    }
    GetClientSize(&m_nWidth, &m_nHeight);
    m_dScale = graphScale(m_nHeight, m_dMax);
    m_dLastMainY = m_dLastSubY = m_nHeight - 1;
    return true;
}

void CMonGraph::SnapWidthToGrid() {
    const wxSize size = GetSize();
    SetSize(snapGraphWidth(size.x, size.x - GetClientSize().x), size.y);
    GetClientSize(&m_nWidth, &m_nHeight);
}

void CMonGraph::SetSeries(int ringSize, RingValueType type, const void* main, const void* sub) {
    m_nRingSize = ringSize;
    m_nValueType = type;
    m_pMain = main;
    m_pSub = sub;
}

void CMonGraph::SetMax(double max) {
    m_dMax = max;
    m_dScale = graphScale(m_nHeight, m_dMax);
}

wxImage CMonGraph::GetImage() {
    return m_bInitialized ? snapshot(m_dcMem, m_bmpMem) : wxImage();
}

void CMonGraph::PaintTo(wxDC& dc) {
    if (!m_bInitialized) {
        BuildImage();
    }
    const int source = sourceColumn(m_dCursorX, m_nWidth);
    if (m_serverCopy.IsOk()) {
        m_serverCopy.ShowPart(dc, source, m_nWidth, m_nHeight);
    } else {
        dc.Blit(0, 0, m_nWidth, m_nHeight, &m_dcMem, source, 0);
    }
    dc.SetPen(m_penCursor);
    const int x = markerColumn(m_dCursorX, m_nWidth);
    dc.DrawLine(x, 0, x, m_nHeight - 1);
}

void CMonGraph::BuildImage() {
    m_dScale = graphScale(m_nHeight, m_dMax);
    m_nImageWidth = 2 * m_nWidth;
    m_nImageHeight = m_nHeight;
    // Only the columns and rows in use: the line reaches column m_nImageWidth itself.
    m_bmpMem.Create(std::max(m_nImageWidth + 1, 1), std::max(m_nImageHeight, 1));
    m_dcMem.SelectObject(m_bmpMem);
    m_brushBack = wxBrush(m_crBack);
    m_points.reserve(static_cast<std::size_t>(m_nImageWidth) + 1);
    m_serverCopy.Create(*this, m_nImageWidth, m_nImageHeight);
    m_bInitialized = true;
    Clear();
}

void CMonGraph::Clear() {
    EraseImage();
    CopyToServer(0, m_nImageWidth);
}

void CMonGraph::EraseImage() {
    EraseColumns(0, m_nImageWidth);
    m_dCursorX = 0;
    m_dLastMainY = m_dLastSubY = m_nHeight - 1;
}

void CMonGraph::EraseColumns(int x0, int x1) {
    if (!m_bInitialized) {
        return;
    }
    fillRect(m_dcMem, wxRect(x0, 0, x1 - x0 + 1, m_nImageHeight), m_brushBack);
    m_dcMem.SetPen(m_penGrid);
    for (int k = 1; k < kGridParts; ++k) {
        const int y = gridRow(k, m_nHeight);
        m_dcMem.DrawLine(x0, y, x1, y);
    }
    for (int x = (x0 + kGridPitch - 1) / kGridPitch * kGridPitch; x <= x1; x += kGridPitch) {
        m_dcMem.DrawLine(x, 0, x, m_nImageHeight - 1);
    }
}

void CMonGraph::ScrollImage(int shift) {
    if (m_bInitialized) {
        m_dcMem.Blit(0, 0, m_nImageWidth + 1 - shift, m_nImageHeight, &m_dcMem, shift, 0);
        EraseColumns(m_nImageWidth + 1 - shift, m_nImageWidth);
    }
    m_dCursorX -= shift;
}

void CMonGraph::Redraw(int newest, bool wrapped) {
    EraseImage();
    if (newest == 0 && !wrapped) {
        m_nFirstIndex = 0;
    }
    const RebuildWindow window =
        rebuildWindow(newest, wrapped, m_nFirstIndex, m_nWidth, m_nImageWidth, m_nRingSize);
    if (m_pSub != nullptr) {
        m_dLastSubY = DrawWindow(m_pSub, m_penSub, window);
    }
    if (m_pMain != nullptr) {
        m_dLastMainY = DrawWindow(m_pMain, m_penMain, window);
    }
    m_dCursorX = window.size() - 1;
    CopyToServer(0, m_nImageWidth);
    Present();
}

void CMonGraph::AddPoint(int newest, bool wrapped) {
    if (newest < 0 || newest >= m_nRingSize) {
        return;
    }
    // A full image moves instead of being drawn again: one step costs the same at every sample.
    const bool scrolled = isScrollStep(m_dCursorX, m_nImageWidth);
    if (scrolled) {
        ScrollImage(scrollShift(m_nWidth));
        // The previous point now stands at the cursor; a rebuild starts where column 0 is.
        const int atColumnZero = newest - 1 - static_cast<int>(m_dCursorX);
        m_nFirstIndex = atColumnZero < 0 ? atColumnZero + m_nRingSize : atColumnZero;
    }
    const int column = static_cast<int>(m_dCursorX);
    // The first sample of a watch starts at the left edge at its own height.
    const bool first = newest == 0 && !wrapped;
    if (m_pSub != nullptr) {
        m_dLastSubY = DrawStep(m_pSub, m_penSub, m_dLastSubY, column, newest, first);
    }
    if (m_pMain != nullptr) {
        m_dLastMainY = DrawStep(m_pMain, m_penMain, m_dLastMainY, column, newest, first);
    }
    CopyToServer(first || scrolled ? 0 : column, scrolled ? m_nImageWidth + 1 : column + 2);
    m_dCursorX += 1;
    Present();
}

void CMonGraph::Present() {
    if (!ShowsNow()) {
        return;
    }
    // Ten times a second at a short cycle: the copy in the server goes straight onto the window.
    const int marker = markerColumn(m_dCursorX, m_nWidth);
    if (!m_serverCopy.ShowOn(*this, sourceColumn(m_dCursorX, m_nWidth), m_nWidth, m_nHeight,
                             wxRect(marker, 0, 1, m_nHeight), m_penCursor.GetColour())) {
        ShowNow();
    }
}

void CMonGraph::CopyToServer(int x0, int x1) {
    if (m_bInitialized) {
        m_serverCopy.CopyColumns(m_dcMem, x0, x1);
    }
}

double CMonGraph::DrawWindow(const void* ring, const wxPen& pen, const RebuildWindow& window) {
    m_points.clear();
    double row = m_nHeight - 1;
    for (int k = 0; k < window.size(); ++k) {
        row = valueRow(ringValue(ring, m_nValueType, window.at(k)), m_nHeight, m_dScale);
        m_points.emplace_back(k, pixelRow(row));
    }
    if (m_bInitialized && m_points.size() > 1) {
        m_dcMem.SetPen(pen);
        m_dcMem.DrawLines(static_cast<int>(m_points.size()), m_points.data());
    }
    return row;
}

double CMonGraph::DrawStep(const void* ring, const wxPen& pen, double fromRow, int column,
                           int newest, bool first) {
    const double row = valueRow(ringValue(ring, m_nValueType, newest), m_nHeight, m_dScale);
    if (m_bInitialized) {
        m_dcMem.SetPen(pen);
        m_dcMem.DrawLine(first ? 0 : column, pixelRow(first ? row : fromRow), column + 1,
                         pixelRow(row));
    }
    return row;
}

}  // namespace tarnel
