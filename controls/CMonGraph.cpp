/*
 * Keeps a memory image twice the control's width plus one column; each new sample adds a
 * one-column step from the last row, and a full image scrolls left instead of being redrawn. Every
 * change is copied to a server-side image, which Present puts straight onto the window together
 * with the yellow marker, falling back to an immediate repaint when that fails. The image is built
 * at the first paint; before that, drawing calls only move the cursor, rows and firstIndex_.
 * showGraphQuantity clears the graph, then gives it a scale and series from a SampleHistory and
 * redraws it.
 */
#include "controls/CMonGraph.h"

#include <wx/dc.h>

#include <algorithm>

#include "controls/GraphSelection.h"

namespace tarnel {

CMonGraph::CMonGraph()
    : mainPen_(solidPen(wxColour(0, 255, 0))),
      subPen_(solidPen(wxColour(255, 0, 0))),
      gridPen_(solidPen(wxColour(0, 64, 0))),
      cursorPen_(solidPen(wxColour(255, 255, 0))) {}

bool CMonGraph::Create(wxWindow* parent, wxWindowID id, const wxRect& rect) {
    if (!CreateAt(parent, id, rect, wxBORDER_SUNKEN)) {
        return false;
    }
    GetClientSize(&width_, &height_);
    scale_ = graphScale(height_, max_);
    lastMainY_ = lastSubY_ = height_ - 1;
    return true;
}

void CMonGraph::SnapWidthToGrid() {
    const wxSize size = GetSize();
    // Passing the border width (outer minus client width) snaps the client width, not the outer
    // one. The client size is then read again.
    SetSize(snapGraphWidth(size.x, size.x - GetClientSize().x), size.y);
    GetClientSize(&width_, &height_);
}

void CMonGraph::SetSeries(int ringSize, RingValueType type, const void* main, const void* sub) {
    ringSize_ = ringSize;
    valueType_ = type;
    mainSeries_ = main;
    subSeries_ = sub;
}

void CMonGraph::SetMax(double max) {
    max_ = max;
    scale_ = graphScale(height_, max_);
}

wxImage CMonGraph::GetImage() {
    return initialized_ ? snapshot(imageDc_, image_) : wxImage();
}

void CMonGraph::PaintTo(wxDC& dc) {
    if (!initialized_) {
        BuildImage();
    }
    // The server copy and the image are shown from the same source column, so either path shows
    // the same part.
    const int source = sourceColumn(cursorX_, width_);
    if (serverCopy_.IsOk()) {
        serverCopy_.ShowPart(dc, source, width_, height_);
    } else {
        dc.Blit(0, 0, width_, height_, &imageDc_, source, 0);
    }
    dc.SetPen(cursorPen_);
    const int x = markerColumn(cursorX_, width_);
    dc.DrawLine(x, 0, x, height_ - 1);
}

void CMonGraph::BuildImage() {
    scale_ = graphScale(height_, max_);
    // The image width is fixed from width_ at the first paint; a later change of width_ does not
    // resize it.
    imageWidth_ = 2 * width_;
    imageHeight_ = height_;
    // Only the columns and rows in use: the line reaches column imageWidth_ itself.
    image_.Create(std::max(imageWidth_ + 1, 1), std::max(imageHeight_, 1));
    imageDc_.SelectObject(image_);
    backBrush_ = wxBrush(backColour_);
    points_.reserve(static_cast<std::size_t>(imageWidth_) + 1);
    serverCopy_.Create(*this, imageWidth_, imageHeight_);
    initialized_ = true;
    // The server copy has just been created, so Clear fills it with the grid as well.
    Clear();
}

void CMonGraph::Clear() {
    EraseImage();
    CopyToServer(0, imageWidth_);
}

void CMonGraph::EraseImage() {
    EraseColumns(0, imageWidth_);
    cursorX_ = 0;
    lastMainY_ = lastSubY_ = height_ - 1;
}

void CMonGraph::EraseColumns(int x0, int x1) {
    if (!initialized_) {
        return;
    }
    // The width is x1 - x0 + 1 so both end columns are filled: 0 to 2048 covers 2049 columns, the
    // image's extra column included.
    fillRect(imageDc_, wxRect(x0, 0, x1 - x0 + 1, imageHeight_), backBrush_);
    imageDc_.SetPen(gridPen_);
    for (int k = 1; k < kGridParts; ++k) {
        const int y = gridRow(k, height_);
        imageDc_.DrawLine(x0, y, x1, y);
    }
    // x0 is rounded up to a multiple of kGridPitch: with a pitch of 8, x0 = 13 starts at 16.
    for (int x = (x0 + kGridPitch - 1) / kGridPitch * kGridPitch; x <= x1; x += kGridPitch) {
        imageDc_.DrawLine(x, 0, x, imageHeight_ - 1);
    }
}

void CMonGraph::ScrollImage(int shift) {
    if (initialized_) {
        // Columns from shift to the end move to column 0. Only the freed columns on the right are
        // erased, and the cursor moves by the same shift so it stays on the same point.
        imageDc_.Blit(0, 0, imageWidth_ + 1 - shift, imageHeight_, &imageDc_, shift, 0);
        EraseColumns(imageWidth_ + 1 - shift, imageWidth_);
    }
    cursorX_ -= shift;
}

void CMonGraph::Redraw(int newest, bool wrapped) {
    EraseImage();
    // With only index 0 filled and no wrap, column 0 is ring index 0. Otherwise firstIndex_ from
    // the last scroll says where column 0 starts.
    if (newest == 0 && !wrapped) {
        firstIndex_ = 0;
    }
    const RebuildWindow window =
        rebuildWindow(newest, wrapped, firstIndex_, width_, imageWidth_, ringSize_);
    // Sub is drawn first so the green main line lies over the red one.
    if (subSeries_ != nullptr) {
        lastSubY_ = DrawWindow(subSeries_, subPen_, window);
    }
    if (mainSeries_ != nullptr) {
        lastMainY_ = DrawWindow(mainSeries_, mainPen_, window);
    }
    cursorX_ = window.size() - 1;
    CopyToServer(0, imageWidth_);
    Present();
}

void CMonGraph::AddPoint(int newest, bool wrapped) {
    // Indexes outside the ring, -1 included, draw nothing.
    if (newest < 0 || newest >= ringSize_) {
        return;
    }
    // A full image moves instead of being drawn again: one step costs the same at every sample.
    const bool scrolled = isScrollStep(cursorX_, imageWidth_);
    if (scrolled) {
        ScrollImage(scrollShift(width_));
        // The previous point now stands at the cursor; a rebuild starts where column 0 is.
        const int atColumnZero = newest - 1 - static_cast<int>(cursorX_);
        // For example, newest 2, cursor 5 after the shift and a ring of 100 give 2 - 1 - 5 = -4,
        // which wraps to index 96.
        firstIndex_ = atColumnZero < 0 ? atColumnZero + ringSize_ : atColumnZero;
    }
    const int column = static_cast<int>(cursorX_);
    // The first sample of a watch starts at the left edge at its own height.
    const bool first = newest == 0 && !wrapped;
    if (subSeries_ != nullptr) {
        lastSubY_ = DrawStep(subSeries_, subPen_, lastSubY_, column, newest, first);
    }
    if (mainSeries_ != nullptr) {
        lastMainY_ = DrawStep(mainSeries_, mainPen_, lastMainY_, column, newest, first);
    }
    // The server gets only the two columns the step touched. After a first point (drawn from
    // column 0) or a scroll it gets the whole image, one column wider for a scroll.
    CopyToServer(first || scrolled ? 0 : column, scrolled ? imageWidth_ + 1 : column + 2);
    cursorX_ += 1;
    Present();
}

void CMonGraph::Present() {
    if (!ShowsNow()) {
        return;
    }
    // Ten times a second at a short cycle: the copy in the server goes straight onto the window.
    const int marker = markerColumn(cursorX_, width_);
    if (!serverCopy_.ShowOn(*this, sourceColumn(cursorX_, width_), width_, height_,
                            wxRect(marker, 0, 1, height_), cursorPen_.GetColour())) {
        ShowNow();
    }
}

void CMonGraph::CopyToServer(int x0, int x1) {
    if (initialized_) {
        serverCopy_.CopyColumns(imageDc_, x0, x1);
    }
}

double CMonGraph::DrawWindow(const void* ring, const wxPen& pen, const RebuildWindow& window) {
    points_.clear();
    // An empty window leaves the row at the bottom edge.
    double row = height_ - 1;
    for (int k = 0; k < window.size(); ++k) {
        row = valueRow(ringValue(ring, valueType_, window.at(k)), height_, scale_);
        points_.emplace_back(k, pixelRow(row));
    }
    // DrawLines needs at least two points; a one-sample window draws nothing but still returns its
    // row.
    if (initialized_ && points_.size() > 1) {
        imageDc_.SetPen(pen);
        imageDc_.DrawLines(static_cast<int>(points_.size()), points_.data());
    }
    return row;
}

double CMonGraph::DrawStep(const void* ring, const wxPen& pen, double fromRow, int column,
                           int newest, bool first) {
    const double row = valueRow(ringValue(ring, valueType_, newest), height_, scale_);
    if (initialized_) {
        imageDc_.SetPen(pen);
        // A first step draws a flat line from column 0 at its own height. A later step joins the
        // previous row at column to the new row at column + 1.
        imageDc_.DrawLine(first ? 0 : column, pixelRow(first ? row : fromRow), column + 1,
                          pixelRow(row));
    }
    return row;
}

ShortText showGraphQuantity(CMonGraph& graph, SampleHistory& history, GraphQuantity q,
                            bool kernel) {
    // The graph is cleared before the selection, so a quantity outside the box still leaves it
    // erased, then redrawn with its old series.
    graph.Clear();
    const auto selection = selectGraphQuantity(history, q, kernel);
    if (selection) {
        graph.SetMax(selection->top);
        graph.SetSeries(SampleHistory::kCapacity, RingValueType::Signed64,
                        history.mainSeries().data(),
                        selection->drawSub ? history.subSeries().data() : nullptr);
    }
    graph.Redraw(selectionNewest(history), history.wrapped());
    return selection ? selection->scaleText : ShortText{};
}

}  // namespace tarnel
