/*
 * Presents a watch-log table as the viewer's rows, cells, chart and range saves. Cells come from
 * splitting a row's line on tabs, and only one row's cells are cached at a time. tableChanged must
 * run after table_ is made or made again, so that the titles and that cache follow it. Drawing
 * records the plot's layout, which timeAtX then uses to map a pointer column back to a time.
 */
#include "viewer/TableLog.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace tarnel::viewer {

namespace {

// "No." and "Date/Time" come before the quantities in every log.
constexpr std::size_t kFirstQuantityColumn = 2;
// One mebibyte, 1,048,576 bytes: the most that bytesAt is asked for at once while a range is
// copied.
constexpr std::uint64_t kCopyPiece = std::uint64_t{1} << 20;

}  // namespace

void TableLog::tableChanged() {
    titles_.clear();
    if (table_) {
        const auto& columns = table_->columns();
        // The first kFirstQuantityColumn columns are skipped, so quantity q is column q + 2
        // everywhere below.
        for (std::size_t c = kFirstQuantityColumn; c < columns.size(); ++c) {
            titles_.push_back(columns[c].title);
        }
    }
    // A cached row number may now name a different line, so the next rowCells call reads the line
    // again.
    cachedRow_.reset();
}

std::size_t TableLog::rowCount() const {
    return table_ ? static_cast<std::size_t>(table_->rows()) : 0;
}

SampleTimes TableLog::times() const {
    if (!table_) {
        return {};
    }
    const LogTable* table = &*table_;
    // The closure keeps a pointer into table_ and reads the table in place. count is fixed at this
    // call, so a caller must take times() again after the log grows.
    return {rowCount(), [table](std::size_t row) {
                return static_cast<double>(table->axisMs(static_cast<std::int64_t>(row))) / 1000;
            }};
}

const std::vector<std::string>& TableLog::rowCells(std::size_t row) const {
    if (cachedRow_ != row) {
        cachedCells_.clear();
        cachedRow_ = row;
        const auto line = table_ ? table_->lineText(static_cast<std::int64_t>(row)) : std::nullopt;
        std::size_t start = 0;
        // start may reach the line's size, so a trailing tab yields a last empty cell: "a\tb\t"
        // gives "a", "b" and "". A missing line leaves no cells, and the cell getters then return
        // empty strings.
        while (line && start <= line->size()) {
            const std::size_t end = std::min(line->find('\t', start), line->size());
            cachedCells_.push_back(line->substr(start, end - start));
            start = end + 1;
        }
    }
    return cachedCells_;
}

std::string TableLog::numberCell(std::size_t row) const {
    const auto& cells = rowCells(row);
    return cells.size() > kLogRowNumberColumn ? cells[kLogRowNumberColumn] : std::string();
}

std::string TableLog::timeCell(std::size_t row) const {
    const auto& cells = rowCells(row);
    return cells.size() > kLogDateTimeColumn ? cells[kLogDateTimeColumn] : std::string();
}

std::string TableLog::quantityCell(std::size_t row, std::size_t quantity) const {
    const auto& cells = rowCells(row);
    const std::size_t column = kFirstQuantityColumn + quantity;
    return column < cells.size() ? cells[column] : std::string();
}

std::uint64_t TableLog::lineEnd(std::size_t row) const {
    const auto index = static_cast<std::int64_t>(row);
    // lineText holds the line without its ending. The next two bytes tell whether "\r\n", "\n" or
    // neither follows.
    const std::uint64_t end =
        table_->lineOffset(index) + table_->lineText(index).value_or(std::string()).size();
    const std::string tail = bytesAt(end, 2);
    return end + (tail.starts_with("\r\n") ? 2 : tail.starts_with("\n") ? 1 : 0);
}

FileWriteResult TableLog::saveRows(const std::string& path, std::size_t first,
                                   std::size_t last) const {
    if (const auto refusal = refuseTarget(path)) {
        return {FileWriteFailure::Open, *refusal};
    }
    // The target is checked first, so a refused path is never opened. An empty table or a range
    // that is reversed or runs past the rows saves nothing.
    if (!table_ || last < first || last >= rowCount()) {
        return {FileWriteFailure::Open, "No rows to save."};
    }
    OutputFile out(path);
    // The log's own head and lines, byte for byte, so the range reads as the log did; in
    // pieces, since a range may hold most of a large log.
    const auto copy = [&](std::uint64_t from, std::uint64_t end) {
        for (std::uint64_t at = from; at < end;) {
            const std::string piece = bytesAt(at, std::min(kCopyPiece, end - at));
            // An empty piece means the log could not be read at that offset. Stopping here keeps
            // the loop from spinning at the same place.
            if (piece.empty()) {
                return false;
            }
            out.append(piece);
            at += piece.size();
        }
        return true;
    };
    // The head is every byte before row 0's line. The range then runs from the start of row
    // first's line to the end of row last's line ending.
    if (!copy(0, table_->lineOffset(0)) ||
        !copy(table_->lineOffset(static_cast<std::int64_t>(first)), lineEnd(last))) {
        return {FileWriteFailure::Write, "The log can no longer be read: nothing was saved."};
    }
    return out.finish();
}

chart::ChartView TableLog::chartView(const ShownChart& view) const {
    chart::ChartView shown;
    for (const std::size_t q : view.quantities) {
        shown.columns.push_back(kFirstQuantityColumn + q);
    }
    shown.fromMs = std::llround(view.state->from * 1000);
    // Times round to milliseconds, and the end is kept at least one past the start: from 12.3456 s
    // and to 12.3457 s give 12346 and 12347 ms.
    shown.toMs = std::max<std::int64_t>(std::llround(view.state->to * 1000), shown.fromMs + 1);
    // A cursor beyond the rows is not drawn.
    if (view.state->cursor && *view.state->cursor < rowCount()) {
        shown.cursorRow = static_cast<std::int64_t>(*view.state->cursor);
    }
    return shown;
}

void TableLog::draw(cairo_t* cr, int width, int height, const ShownChart& view) const {
    const chart::ChartLook look = view.dark ? chart::darkLook() : chart::lightLook();
    if (!table_) {
        cairo_set_source_rgb(cr, look.background.r, look.background.g, look.background.b);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        // With no table nothing is plotted, so timeAtX answers none until the next drawing.
        layout_.reset();
        return;
    }
    layout_ = chart::drawChart(cr, width, height, *table_, chartView(view), look);
}

std::optional<double> TableLog::timeAtX(const ShownChart& view, double x) const {
    if (!layout_ || layout_->plotWidth <= 0 || x < layout_->plotX ||
        x > layout_->plotX + layout_->plotWidth) {
        return std::nullopt;
    }
    // The mapping is linear between the plot's edges: plotX 50, width 400 and x 250 give a share
    // of 0.5, and a view of 100..200 s then gives 150 s.
    const double share = (x - layout_->plotX) / layout_->plotWidth;
    return view.state->from + share * (view.state->to - view.state->from);
}

FileWriteResult TableLog::savePicture(const std::string& path, PictureFormat format, int width,
                                      int height, const ShownChart& view) const {
    if (!table_) {
        return {FileWriteFailure::Open, "The log has no samples to draw."};
    }
    const auto failure = chart::writeChartImage(
        path, format == PictureFormat::Png ? chart::ImageFormat::Png : chart::ImageFormat::Svg,
        width, height, *table_, chartView(view),
        view.dark ? chart::darkLook() : chart::lightLook());
    if (failure) {
        return {FileWriteFailure::Write, *failure};
    }
    return {};
}

}  // namespace tarnel::viewer
