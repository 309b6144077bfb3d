// Scrolling line graph of one or two rings of values, one pixel column per sample, over a grid;
// a yellow marker shows the newest position. Draws into an image twice the control's width and
// shows the part that ends at the newest column. Takes the place of a static control.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <vector>

#include "controls/GraphGeometry.h"
#include "controls/OwnerDrawnStatic.h"
#include "controls/ServerImage.h"
#include "engine/watch/GraphScale.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {

class CMonGraph : public OwnerDrawnStatic {
  public:
    CMonGraph();

    // At rect of parent (the static's rectangle and number) with a sunken edge; takes its width,
    // height and scale from the client size. Set the series before the first paint.
    bool Create(wxWindow* parent, wxWindowID id, const wxRect& rect);

    // Keeps place and height; makes the client width a multiple of the grid pitch.
    void SnapWidthToGrid();

    // The value drawn at the top edge, and the matching scale.
    void SetMax(double max);

    // Erases the image and draws the grid; the cursor returns to column 0.
    void Clear();
    // Rebuilds the image so that it ends with ring index newest (-1: the index before 0) and
    // shows it.
    void Redraw(int newest, bool wrapped);
    // Draws the step to ring index newest, moving a full image left first, and shows it.
    void AddPoint(int newest, bool wrapped);
    // Shows the visible part of the image with the marker, at once.
    void Present();

    bool IsInitialized() const { return initialized_; }
    // The whole image, twice the control's width and one column, by its height; invalid before
    // the first paint.
    wxImage GetImage();

    // The rings drawn, ringSize values of type each, not owned: main in green, sub in red when
    // not null. Takes effect at the next Redraw.
    void SetSeries(int ringSize, RingValueType type, const void* main, const void* sub);

    double Max() const { return max_; }
    double Scale() const { return scale_; }  // pixels per unit
    int Width() const { return width_; }
    int Height() const { return height_; }
    int RingSize() const { return ringSize_; }
    RingValueType ValueType() const { return valueType_; }
    const void* MainSeries() const { return mainSeries_; }
    const void* SubSeries() const { return subSeries_; }
    double CursorX() const { return cursorX_; }  // image column of the newest point
    int FirstIndex() const { return firstIndex_; }
    double LastMainY() const { return lastMainY_; }

  private:
    void PaintTo(wxDC& dc) override;
    void BuildImage();
    // Clear without passing the result to the server's copy.
    void EraseImage();
    // Background and grid over the columns x0 to x1, both included.
    void EraseColumns(int x0, int x1);
    // Moves the image left by shift columns and clears the columns that come free.
    void ScrollImage(int shift);
    // Each returns the row of the last point it reached, drawing only once the image exists.
    double DrawWindow(const void* ring, const wxPen& pen, const RebuildWindow& window);
    double DrawStep(const void* ring, const wxPen& pen, double fromRow, int column, int newest,
                    bool first);
    // The server's copy follows every change of the image.
    void CopyToServer(int x0, int x1);

    bool initialized_ = false;
    wxBitmap image_;
    wxMemoryDC imageDc_;
    ServerImage serverCopy_;  // shown in its place; the image is shown when there is none
    wxBrush backBrush_;
    wxPen mainPen_;
    wxPen subPen_;
    wxPen gridPen_;
    wxPen cursorPen_;
    std::vector<wxPoint> points_;  // reused by every rebuild
    double max_ = 100.0;           // drawn at the top edge; the scale starts at 0
    int imageWidth_ = 2048;        // part of the image in use: twice width_ from the first paint
    int imageHeight_ = 1024;       // height_ from the first paint
    int width_ = 0;
    int height_ = 0;
    wxColour backColour_{0, 0, 0};
    double scale_ = 0;
    int ringSize_ = 0;
    RingValueType valueType_ = RingValueType::Unsigned64;
    double cursorX_ = 0;
    double lastMainY_ = 0;
    double lastSubY_ = 0;
    int firstIndex_ = 0;                // ring index at column 0 while the rings have not wrapped
    const void* mainSeries_ = nullptr;  // not owned; drawn in green
    const void* subSeries_ = nullptr;   // not owned; drawn in red when set
};

// The work of the graph-quantity handler under the dialog, which reads combo box 1037 and check
// box 1041 and stores q as its quantity first.
// Rebuilds the history's series for q, gives the graph its scale and series and redraws it whole.
// Returns the text for the scale label (static 1054); empty for a quantity outside the box, whose
// label, series and scale stay as they were.
ShortText showGraphQuantity(CMonGraph& graph, SampleHistory& history, GraphQuantity q, bool kernel);

}  // namespace tarnel
