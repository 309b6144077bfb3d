// A time chart of any set of a watch log's quantities, drawn with cairo onto a context of a given
// size: each quantity its own colour with a legend, a time axis of local date-times, one value
// axis per unit on the two sides, a grid of five divisions, breaks at gaps in time and an
// optional cursor line. Each pixel column draws the smallest and largest value of the rows under
// it, so no peak disappears at any zoom, and its cost does not grow with the log.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/watchlog/LogColumns.h"
#include "engine/watchlog/LogTable.h"

namespace tarnel::chart {

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

struct ChartLook {
    Rgb background;
    Rgb text;
    Rgb grid;
    Rgb frame;
    Rgb gap;  // the band over a gap in time
    Rgb cursor;
    std::vector<Rgb> palette;  // a quantity's colour follows its column
    double fontSize = 11;
};

ChartLook lightLook();
ChartLook darkLook();

// The colour of a column's line and legend entry, the same whatever else is shown.
Rgb seriesColour(const ChartLook& look, std::size_t column);

struct ChartView {
    std::vector<std::size_t> columns;  // the quantities shown, in legend order
    std::int64_t fromMs = 0;           // the span of the time axis, on the log's axis times
    std::int64_t toMs = 0;             // greater than fromMs
    std::optional<std::int64_t> cursorRow;
};

// The whole log with the given columns: from the first row's time to the last one's.
ChartView wholeLogView(const LogTable& table, std::vector<std::size_t> columns);

// One value axis: the unit, its range and where it stands.
struct ValueAxis {
    LogUnit unit = LogUnit::Count;
    double bottom = 0;
    double top = 1;
    bool left = true;
    double x = 0;  // the axis line
};

// Where the chart landed, for mapping the pointer to a time and back.
struct ChartLayout {
    double plotX = 0;
    double plotY = 0;
    double plotWidth = 0;
    double plotHeight = 0;
    std::int64_t fromMs = 0;
    std::int64_t toMs = 1;
    std::vector<ValueAxis> axes;
    // The value of one of the five divisions when one quantity is shown, as the main graph
    // writes it ("20% / div", "1,000,000 / div"); empty otherwise.
    std::string scaleText;

    double xOfTime(std::int64_t ms) const;
    std::int64_t timeAtX(double x) const;
};

// Draws the chart into the rectangle (0, 0, width, height) of cr, whose state it keeps.
ChartLayout drawChart(cairo_t* cr, double width, double height, const LogTable& table,
                      const ChartView& view, const ChartLook& look);

enum class ImageFormat { Png, Svg };

// The format a file name asks for by its ending (".png", ".svg", any case); none otherwise.
std::optional<ImageFormat> imageFormatOf(const std::string& path);

// Draws the chart into a new PNG or SVG file of width × height pixels. None on success, else
// what failed.
std::optional<std::string> writeChartImage(const std::string& path, ImageFormat format, int width,
                                           int height, const LogTable& table, const ChartView& view,
                                           const ChartLook& look);

}  // namespace tarnel::chart
