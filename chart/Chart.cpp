/*
 * Renders a log table's chosen columns as a time chart with cairo and can save it as a PNG or SVG
 * file. drawChart filters the view's columns, groups them by unit and sizes one value axis per
 * group. It then measures the legend, fixes the plot rectangle and draws, in order, the grid, gap
 * bands, series, cursor, frame, axis labels, time labels and legend. pixelEdges maps each pixel
 * column of the plot to a range of rows, and drawSeries uses those edges to choose between a
 * polyline and per-pixel min/max bars. The returned ChartLayout keeps the plot rectangle, time
 * span and axes so callers can map pointer positions with xOfTime and timeAtX.
 */
#include "chart/Chart.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "chart/ChartScales.h"

namespace tarnel::chart {

namespace {

// Largest absolute bound, passed to valueLabel so every label on one axis picks the same prefix;
// bottom -2e6 and top 5e5 give 2e6.
double axisMagnitude(double bottom, double top) {
    return std::max(std::fabs(bottom), std::fabs(top));
}

// drawChart drops the columns below this index, and seriesColour subtracts it so the first
// quantity takes the first palette colour.
constexpr std::size_t kFirstQuantity = 2;  // after "No." and "Date/Time"
// Padding in drawing units around the legend, axis labels and plot edges.
constexpr double kPad = 6;

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Uses x_advance rather than the ink width so measured labels end where cairo_show_text leaves the
// pen.
double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void showText(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// The units of the shown columns, in order of first appearance, with their columns.
struct UnitGroup {
    LogUnit unit;
    std::vector<std::size_t> columns;
};

// A linear search keeps first-appearance order, which later decides the axis order and the sides;
// each index must be valid in table.columns().
std::vector<UnitGroup> unitGroups(const LogTable& table, const std::vector<std::size_t>& columns) {
    std::vector<UnitGroup> groups;
    for (std::size_t c : columns) {
        const LogUnit unit = table.columns()[c].unit;
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const UnitGroup& g) { return g.unit == unit; });
        if (found == groups.end()) {
            groups.push_back({unit, {}});
            found = groups.end() - 1;
        }
        found->columns.push_back(c);
    }
    return groups;
}

// The group whose reset ceiling the unit's axis keeps, when all its columns share one.
std::optional<CeilingGroup> sharedCeilingGroup(const LogTable& table, const UnitGroup& group) {
    std::optional<CeilingGroup> shared;
    for (std::size_t c : group.columns) {
        const auto& q = table.columns()[c].graphQuantity;
        const auto g = q ? ceilingGroupOf(*q) : std::nullopt;
        // A column without a graph quantity or ceiling group, or with a group other than an
        // earlier column's, means no shared group; an empty column list also gives none.
        if (!g || (shared && *shared != *g)) {
            return std::nullopt;
        }
        shared = g;
    }
    return shared;
}

// Value bottom maps to the plot's lower edge and top to its upper edge; with bottom 0, top 100,
// plotY 20 and plotHeight 200, value 25 lands at y 170. valueRange keeps top above bottom, so the
// division is never by zero.
double yOf(const ChartLayout& layout, const ValueAxis& axis, double v) {
    return layout.plotY + layout.plotHeight -
           (v - axis.bottom) / (axis.top - axis.bottom) * layout.plotHeight;
}

// The legend's entries laid out in lines across the width; returns its height.
double drawLegend(cairo_t* cr, double width, const LogTable& table, const ChartView& view,
                  const ChartLook& look, bool draw) {
    // Each legend line is 1.5 font sizes tall with a square swatch one font size across.
    const double line = look.fontSize * 1.5;
    const double swatch = look.fontSize;
    double x = kPad;
    double y = kPad;
    for (std::size_t c : view.columns) {
        const std::string& title = table.columns()[c].title;
        // An entry is the swatch, a 4-unit gap, the title and 14 units of trailing space.
        const double entry = swatch + 4 + textWidth(cr, title) + 14;
        // Wraps only when the line already holds an entry, so an entry wider than the chart sits
        // alone on its own line.
        if (x > kPad && x + entry > width - kPad) {
            x = kPad;
            y += line;
        }
        // With draw false the same walk only measures, so drawChart can reserve the height first
        // and later draw identical positions.
        if (draw) {
            setColour(cr, seriesColour(look, c));
            cairo_rectangle(cr, x, y + (line - swatch) / 2, swatch, swatch);
            cairo_fill(cr);
            setColour(cr, look.text);
            // Lowering the baseline by 0.35 font sizes centres the text on the line's middle.
            showText(cr, x + swatch + 4, y + line / 2 + look.fontSize * 0.35, title);
        }
        x += entry;
    }
    // With no entries only the top padding is reserved; otherwise the bottom of the last line plus
    // half a padding.
    return view.columns.empty() ? kPad : y + line + kPad / 2;
}

// The pixel columns of the plot: the first row under each, and one past the last.
std::vector<std::int64_t> pixelEdges(const LogTable& table, const ChartLayout& layout, int n) {
    // There are n + 1 edges, so pixel i covers rows from edges[i] up to but not including edges[i
    // + 1].
    std::vector<std::int64_t> edges(static_cast<std::size_t>(n) + 1);
    const double msPerPixel = static_cast<double>(layout.toMs - layout.fromMs) / n;
    for (int i = 0; i <= n; ++i) {
        // Rounding up puts a row at exactly a pixel's start time in that pixel; 0 to 1000 ms over
        // 4 pixels gives start times 0, 250, 500 and 750.
        const auto t = layout.fromMs + static_cast<std::int64_t>(std::ceil(i * msPerPixel));
        // The final edge looks past toMs, so rows at exactly toMs fall in the last pixel.
        edges[static_cast<std::size_t>(i)] = table.rowAtOrAfter(i == n ? layout.toMs + 1 : t);
    }
    return edges;
}

// Where rows are sparser than pixels: a line through each of them.
void drawLine(cairo_t* cr, const LogTable& table, const ChartLayout& layout, const ValueAxis& axis,
              std::size_t column, std::int64_t first, std::int64_t end) {
    // open is false until the first point, so the first row and each row after a break start a new
    // subpath.
    bool open = false;
    // Starts one row before the first in view and runs through end, clamped to the table, so the
    // line enters and leaves through points beyond the plot that the clip cuts off.
    for (std::int64_t row = std::max<std::int64_t>(first - 1, 0);
         row <= std::min(end, table.rows() - 1); ++row) {
        const double x = layout.xOfTime(table.axisMs(row));
        const double y = yOf(layout, axis, table.value(row, column));
        if (open && !table.breakBefore(row)) {
            cairo_line_to(cr, x, y);
        } else {
            cairo_move_to(cr, x, y);
        }
        open = true;
    }
    cairo_stroke(cr);
}

// Where a pixel column holds rows: a bar from the smallest to the largest of them, reaching the
// last value of the column before so that the line stays whole. Filled boxes cost the same
// whatever the values, where a stroked path doubling back on itself costs far more.
void drawBars(cairo_t* cr, const LogTable& table, const ChartLayout& layout, const ValueAxis& axis,
              std::size_t column, const std::vector<std::int64_t>& edges) {
    const int n = static_cast<int>(edges.size()) - 1;
    std::optional<double> last;
    // Seeds last with the row just left of the view so the first bar reaches back to it, as a line
    // would.
    if (const std::int64_t before = edges.front() - 1; before >= 0) {
        last = yOf(layout, axis, table.value(before, column));
    }
    constexpr double kThickness = 1.5;
    for (int i = 0; i < n; ++i) {
        const std::int64_t a = edges[static_cast<std::size_t>(i)];
        const std::int64_t b = edges[static_cast<std::size_t>(i) + 1];
        if (a >= b) {
            continue;
        }
        // A single-row pixel skips the extent query; the empty MinMax then selects that row's
        // value for both ends.
        const MinMax m = b - a > 1 ? table.extent(column, a, b) : MinMax{};
        double top = yOf(layout, axis, m.empty ? table.value(a, column) : m.max);
        double bottom = yOf(layout, axis, m.empty ? table.value(a, column) : m.min);
        // Stretching to the previous pixel's last value joins neighbouring bars into one trace; a
        // break before this pixel's first row leaves the gap open.
        if (last && !table.breakBefore(a)) {
            top = std::min(top, *last);
            bottom = std::max(bottom, *last);
        }
        const double middle = (top + bottom) / 2;
        // Flat stretches are kept 1.5 units tall and centred, matching the line width.
        const double height = std::max(bottom - top, kThickness);
        // Bars are one unit wide at plotX + i and collect in one path that is filled once after
        // the loop.
        cairo_rectangle(cr, layout.plotX + i, middle - height / 2, 1, height);
        // The pixel's final row, not its extremes, carries into the next bar; empty pixels leave
        // last unchanged, so the next bar still reaches back to it.
        last = yOf(layout, axis, table.value(b - 1, column));
    }
    cairo_fill(cr);
}

void drawSeries(cairo_t* cr, const LogTable& table, const ChartLayout& layout,
                const ValueAxis& axis, std::size_t column, const std::vector<std::int64_t>& edges,
                const Rgb& colour) {
    setColour(cr, colour);
    // Fewer rows in view than pixels gives a polyline, otherwise bars; over 300 pixels, 120 rows
    // draw a line and 5000 rows draw 300 bars.
    if (edges.back() - edges.front() < static_cast<std::int64_t>(edges.size()) - 1) {
        drawLine(cr, table, layout, axis, column, edges.front(), edges.back());
    } else {
        drawBars(cr, table, layout, axis, column, edges);
    }
}

void drawGaps(cairo_t* cr, const LogTable& table, const ChartLayout& layout,
              const std::vector<std::int64_t>& edges, const ChartLook& look) {
    const std::vector<std::int64_t>& breaks = table.breaks();
    // breaks holds row indices, sorted as lower_bound needs; starting at no less than 1 keeps the
    // row before each break valid.
    auto it =
        std::lower_bound(breaks.begin(), breaks.end(), std::max<std::int64_t>(edges.front(), 1));
    const double dash = 4;
    // Breaks up to the row just past the view are drawn, since their band can still reach into the
    // plot.
    for (; it != breaks.end() && *it <= edges.back(); ++it) {
        const double x0 = layout.xOfTime(table.axisMs(*it - 1));
        const double x1 = layout.xOfTime(table.axisMs(*it));
        setColour(cr, look.gap, 0.6);
        // The band runs from the row before the break to the row after it, at least one unit wide,
        // in a translucent gap colour.
        cairo_rectangle(cr, x0, layout.plotY, std::max(x1 - x0, 1.0), layout.plotHeight);
        cairo_fill(cr);
        setColour(cr, look.frame);
        // The dash is set only for the two edge lines and cleared after, so later strokes stay
        // solid.
        cairo_set_dash(cr, &dash, 1, 0);
        for (double x : {x0, x1}) {
            cairo_move_to(cr, std::round(x) + 0.5, layout.plotY);
            cairo_line_to(cr, std::round(x) + 0.5, layout.plotY + layout.plotHeight);
        }
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

}  // namespace

// Ten palette colours; palette order decides each quantity's colour through seriesColour.
ChartLook lightLook() {
    ChartLook look;
    look.background = {1, 1, 1};
    look.text = {0.1, 0.1, 0.1};
    look.grid = {0.86, 0.86, 0.86};
    look.frame = {0.45, 0.45, 0.45};
    look.gap = {0.9, 0.9, 0.9};
    look.cursor = {0.85, 0.6, 0};
    look.palette = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17}, {0.58, 0.4, 0.74},
                    {1, 0.5, 0.05},     {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.3, 0.3, 0.3},
                    {0.74, 0.74, 0.13}, {0.09, 0.75, 0.81}};
    return look;
}

ChartLook darkLook() {
    // Copying lightLook keeps its fontSize and palette length; every colour is then replaced.
    ChartLook look = lightLook();
    look.background = {0.12, 0.12, 0.13};
    look.text = {0.9, 0.9, 0.9};
    look.grid = {0.25, 0.25, 0.27};
    look.frame = {0.6, 0.6, 0.6};
    look.gap = {0.2, 0.2, 0.22};
    look.cursor = {1, 0.85, 0.2};
    look.palette = {{0.4, 0.7, 1},   {1, 0.45, 0.45},    {0.45, 0.9, 0.45}, {0.8, 0.6, 1},
                    {1, 0.7, 0.3},   {0.85, 0.65, 0.55}, {1, 0.6, 0.85},    {0.75, 0.75, 0.75},
                    {0.9, 0.9, 0.4}, {0.4, 0.9, 0.95}};
    return look;
}

Rgb seriesColour(const ChartLook& look, std::size_t column) {
    if (look.palette.empty()) {
        // An empty palette falls back to the text colour.
        return look.text;
    }
    // Column 2 takes palette[0] and, with ten colours, column 12 wraps to palette[0] again; lower
    // columns keep their own index.
    const std::size_t index = column >= kFirstQuantity ? column - kFirstQuantity : column;
    return look.palette[index % look.palette.size()];
}

ChartView wholeLogView(const LogTable& table, std::vector<std::size_t> columns) {
    ChartView view;
    view.columns = std::move(columns);
    if (table.rows() > 0) {
        view.fromMs = table.axisMs(0);
        view.toMs = table.axisMs(table.rows() - 1);
    }
    // An empty or single-row table gives a one-second span, so toMs stays above fromMs.
    if (view.toMs <= view.fromMs) {
        view.toMs = view.fromMs + 1000;
    }
    return view;
}

// Linear over the span: fromMs maps to plotX and toMs to plotX + plotWidth; drawChart keeps toMs
// above fromMs.
double ChartLayout::xOfTime(std::int64_t ms) const {
    return plotX +
           static_cast<double>(ms - fromMs) / static_cast<double>(toMs - fromMs) * plotWidth;
}

// Inverse of xOfTime, rounded to the nearest millisecond; positions outside the plot give times
// outside the span.
std::int64_t ChartLayout::timeAtX(double x) const {
    return fromMs + static_cast<std::int64_t>(
                        std::llround((x - plotX) / plotWidth * static_cast<double>(toMs - fromMs)));
}

ChartLayout drawChart(cairo_t* cr, double width, double height, const LogTable& table,
                      const ChartView& view, const ChartLook& look) {
    // This save pairs with the final restore, so clip, font, line width and source come back
    // unchanged on cr.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    setColour(cr, look.background);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, look.fontSize);
    cairo_set_line_width(cr, 1);

    ChartLayout layout;
    layout.fromMs = view.fromMs;
    // At least one millisecond of span, so the time mappings never divide by zero.
    layout.toMs = std::max(view.toMs, view.fromMs + 1);
    std::vector<std::size_t> columns;
    for (std::size_t c : view.columns) {
        // Only these filtered columns get axes and series; the legend still walks view.columns.
        if (c >= kFirstQuantity && c < table.columns().size()) {
            columns.push_back(c);
        }
    }

    // The value axes: their ranges over the rows in view, then their widths.
    const std::int64_t firstRow = table.rowAtOrAfter(layout.fromMs);
    // endRow is one past the last row at or before toMs, giving the half-open row range that
    // extent takes.
    const std::int64_t endRow = table.rowAtOrBefore(layout.toMs) + 1;
    const std::vector<UnitGroup> groups = unitGroups(table, columns);
    std::vector<double> axisWidths;
    double leftWidth = kPad;
    double rightWidth = kPad;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        MinMax extent;
        for (std::size_t c : groups[g].columns) {
            extent.add(table.extent(c, firstRow, endRow));
        }
        // A group with no values in view is ranged as if its minimum and maximum were 0.
        const ValueRange range =
            valueRange(groups[g].unit, sharedCeilingGroup(table, groups[g]),
                       extent.empty ? 0 : extent.min, extent.empty ? 0 : extent.max);
        // Even groups go left and odd ones right; the first on each side sits next to the plot.
        ValueAxis axis{groups[g].unit, range.bottom, range.top, g % 2 == 0, 0};
        double labels = textWidth(cr, std::string(logUnitName(axis.unit)));
        // The width fits the widest of the unit name and the six labels at the grid values.
        for (int k = 0; k <= 5; ++k) {
            labels = std::max(
                labels, textWidth(cr, valueLabel(range.bottom + (range.top - range.bottom) * k / 5,
                                                 axisMagnitude(range.bottom, range.top))));
        }
        axisWidths.push_back(labels + 2 * kPad);
        (axis.left ? leftWidth : rightWidth) += labels + 2 * kPad;
        layout.axes.push_back(axis);
    }
    // With no value axes a fixed 40 units still keeps a left margin.
    if (groups.empty()) {
        leftWidth += 40;
    }
    // The right margin is at least three paddings, so edge labels have room.
    rightWidth = std::max(rightWidth, 3 * kPad);

    const double legendHeight = drawLegend(cr, width, table, view, look, false);
    layout.plotX = std::floor(leftWidth);
    // The plot starts below the legend plus one font line for unit names and the scale text.
    layout.plotY = std::floor(legendHeight + look.fontSize + kPad);
    layout.plotWidth = std::max(1.0, std::floor(width - leftWidth - rightWidth));
    // Below the plot, 2.6 font sizes hold the time and date label rows; both sizes are floored and
    // kept at least 1.
    layout.plotHeight =
        std::max(1.0, std::floor(height - layout.plotY - 2.6 * look.fontSize - 2 * kPad));
    const double plotRight = layout.plotX + layout.plotWidth;
    const double plotBottom = layout.plotY + layout.plotHeight;

    // Grid: five divisions of height, a line at every time tick.
    const std::vector<TimeTick> ticks =
        timeTicks(layout.fromMs, layout.toMs,
                  static_cast<std::int64_t>(
                      std::ceil(static_cast<double>(layout.toMs - layout.fromMs) /
                                layout.plotWidth * (textWidth(cr, "2026/03/07") + 3 * kPad))));
    setColour(cr, look.grid);
    for (int k = 1; k < 5; ++k) {
        // Adding 0.5 after rounding centres one-unit lines on a pixel so they draw sharp.
        const double y = std::round(layout.plotY + layout.plotHeight * k / 5) + 0.5;
        cairo_move_to(cr, layout.plotX, y);
        cairo_line_to(cr, plotRight, y);
    }
    for (const TimeTick& tick : ticks) {
        const double x = std::round(layout.xOfTime(tick.ms)) + 0.5;
        cairo_move_to(cr, x, layout.plotY);
        cairo_line_to(cr, x, plotBottom);
    }
    cairo_stroke(cr);

    const int pixels = static_cast<int>(layout.plotWidth);
    const std::vector<std::int64_t> edges = pixelEdges(table, layout, pixels);
    // Gaps, series and cursor draw clipped to the plot inside a second save, undone before the
    // frame and labels.
    cairo_save(cr);
    cairo_rectangle(cr, layout.plotX, layout.plotY, layout.plotWidth, layout.plotHeight);
    cairo_clip(cr);
    // Gap bands go first so the series draw over them.
    drawGaps(cr, table, layout, edges, look);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t c : groups[g].columns) {
            // layout.axes[g] belongs to groups[g], since each group pushed one axis in order.
            drawSeries(cr, table, layout, layout.axes[g], c, edges, seriesColour(look, c));
        }
    }
    // The cursor is drawn only for a row index inside the table.
    if (view.cursorRow && *view.cursorRow >= 0 && *view.cursorRow < table.rows()) {
        const double x = std::round(layout.xOfTime(table.axisMs(*view.cursorRow))) + 0.5;
        cairo_set_line_width(cr, 1);
        setColour(cr, look.cursor);
        cairo_move_to(cr, x, layout.plotY);
        cairo_line_to(cr, x, plotBottom);
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    // Frame, axes and their labels.
    setColour(cr, look.frame);
    cairo_rectangle(cr, layout.plotX + 0.5, layout.plotY + 0.5, layout.plotWidth - 1,
                    layout.plotHeight - 1);
    cairo_stroke(cr);
    double left = layout.plotX;
    double right = plotRight;
    // Axes stack outward from each plot side: each is placed at the side's current edge, then that
    // edge moves out by its width.
    for (std::size_t g = 0; g < layout.axes.size(); ++g) {
        ValueAxis& axis = layout.axes[g];
        const double w = axisWidths[g];
        axis.x = axis.left ? left : right;
        const Rgb colour =
            groups[g].columns.size() == 1 ? seriesColour(look, groups[g].columns[0]) : look.text;
        setColour(cr, colour);
        for (int k = 0; k <= 5; ++k) {
            const double v = axis.bottom + (axis.top - axis.bottom) * k / 5;
            const std::string label = valueLabel(v, axisMagnitude(axis.bottom, axis.top));
            const double y = yOf(layout, axis, v) + look.fontSize * 0.35;
            showText(cr, axis.left ? axis.x - kPad - textWidth(cr, label) : axis.x + kPad, y,
                     label);
        }
        const std::string unit(logUnitName(axis.unit));
        showText(cr, axis.left ? axis.x - kPad - textWidth(cr, unit) : axis.x + kPad,
                 layout.plotY - kPad, unit);
        (axis.left ? left : right) += axis.left ? -w : w;
    }
    setColour(cr, look.text);
    // lastEnd starts far left so the first tick always prints; a label starting within kPad of the
    // previous one's end is skipped along with its date.
    double lastEnd = -1e9;
    for (const TimeTick& tick : ticks) {
        const double x = layout.xOfTime(tick.ms);
        const double w = std::max(textWidth(cr, tick.time), textWidth(cr, tick.date));
        // Clamping keeps labels near either edge inside the chart width.
        const double x0 = std::clamp(x - w / 2, 0.0, width - w);
        if (x0 < lastEnd + kPad) {
            continue;
        }
        showText(cr, x0, plotBottom + kPad + look.fontSize, tick.time);
        if (!tick.date.empty()) {
            showText(cr, x0, plotBottom + kPad + 2.2 * look.fontSize, tick.date);
        }
        lastEnd = x0 + w;
    }
    drawLegend(cr, width, table, view, look, true);

    // Scale text appears only with exactly one plotted quantity, from its axis range,
    // right-aligned above the plot.
    if (columns.size() == 1) {
        layout.scaleText =
            divisionText(table.columns()[columns[0]], {layout.axes[0].bottom, layout.axes[0].top});
        const double w = textWidth(cr, layout.scaleText);
        setColour(cr, look.text);
        showText(cr, plotRight - w, layout.plotY - kPad, layout.scaleText);
    }
    cairo_restore(cr);
    return layout;
}

std::optional<ImageFormat> imageFormatOf(const std::string& path) {
    // Only the last four characters are compared, lowercased, so "chart.PNG" gives Png and any
    // shorter name gives none.
    std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (end == ".png") {
        return ImageFormat::Png;
    }
    if (end == ".svg") {
        return ImageFormat::Svg;
    }
    return std::nullopt;
}

std::optional<std::string> writeChartImage(const std::string& path, ImageFormat format, int width,
                                           int height, const LogTable& table, const ChartView& view,
                                           const ChartLook& look) {
    // PNG draws to an in-memory image written out afterwards; SVG writes to the path as its
    // surface is finished.
    cairo_surface_t* surface = format == ImageFormat::Png
                                   ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)
                                   : cairo_svg_surface_create(path.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    drawChart(cr, width, height, table, view, look);
    // Status is read before the context is destroyed; later steps run or overwrite it only while
    // it is still success, so the first failure is kept.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS && format == ImageFormat::Png) {
        status = cairo_surface_write_to_png(surface, path.c_str());
    }
    // Finishing runs in every case so an SVG is flushed; the surface status then catches errors
    // from that flush.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return std::string(cairo_status_to_string(status));
    }
    return std::nullopt;
}

}  // namespace tarnel::chart
