// Column and row arithmetic of the scrolling graph: which ring indices a rebuild draws, when the
// image is full, which part of it the window shows, and the row of a value.
#pragma once

namespace tarnel {

// How the graph reads the elements of its rings.
enum class RingValueType : int { Unsigned64 = 0, Signed64 = 1, Double = 2 };

double ringValue(const void* ring, RingValueType type, int index);

inline constexpr int kGridPitch = 20;  // pixels between vertical grid lines
inline constexpr int kGridParts = 5;   // horizontal divisions of the height

inline double graphScale(int height, double max) {
    return height / (max + 1);
}

// Row of a value before truncation: 0 on the bottom row, the top of the scale on row 0.
inline double valueRow(double value, int height, double scale) {
    return height - value * scale - 1;
}

// A row truncated to a pixel; far-off rows are pulled in to what the drawing library can
// address, which changes nothing visible.
int pixelRow(double row);

// Row of horizontal grid line k, 1..4.
inline int gridRow(int k, int height) {
    return k * height / kGridParts;
}

// Window width that makes the client area a multiple of the grid pitch, given the width of the
// window's edges (window width minus client width).
inline int snapGraphWidth(int width, int edges) {
    return width / kGridPitch * kGridPitch + edges;
}

// Inclusive run of ring indices; empty when last < first.
struct IndexRun {
    int first = 0;
    int last = -1;

    int size() const { return last >= first ? last - first + 1 : 0; }
};

// The ring indices a rebuild draws, oldest first: older, then newer (the ring's start after a
// wrap). The k-th index is drawn at column k.
struct RebuildWindow {
    IndexRun older;
    IndexRun newer;

    int size() const { return older.size() + newer.size(); }
    int at(int column) const {
        return column < older.size() ? older.first + column : newer.first + column - older.size();
    }
};

// newest -1 is the index before 0. Not wrapped, the window starts at firstIndex but never holds
// more points than the image has columns; wrapped, it is the newest width + 1 indices.
RebuildWindow rebuildWindow(int newest, bool wrapped, int firstIndex, int width, int imageWidth,
                            int ringSize);

// The image is full: before the next point it moves left by scrollShift columns.
bool isScrollStep(double cursorX, int imageWidth);

// Columns a full image moves left: whole grid cells, so the grid stays in place, and never more
// than the control is wide, so what is shown stays in the image.
int scrollShift(int width);

// First image column the window shows.
int sourceColumn(double cursorX, int width);

// Window column of the newest-position marker.
int markerColumn(double cursorX, int width);

}  // namespace tarnel
