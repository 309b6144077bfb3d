// What the viewer window shows: a log being read from a file, or the history of a running watch.
// Rows are oldest first; each has a time, a number and the cells of the log's columns.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/OutputFile.h"
#include "viewer/Navigation.h"

namespace tarnel::viewer {

// What changed since the last look.
struct LogNews {
    std::size_t rowsBefore = 0;  // rows known at the last look, counted after any dropped
    std::size_t dropped = 0;     // oldest rows gone since (a full history's ring moves on)
    bool restarted = false;      // everything before is gone (a new watch)
};

struct ReadingState {
    bool reading = false;   // rows are still arriving from the file
    double fraction = 1.0;  // of the file read, 0..1
    std::string message;    // why reading stopped early, or a note on the last row
    bool failed = false;    // message says the file was refused or broken
};

enum class PictureFormat { Png, Svg };

// What is drawn: the shown time, the cursor and the ticked quantities (indices into
// quantityTitles()), in the desktop's light or dark colours.
struct ShownChart {
    const ViewState* state = nullptr;
    std::span<const std::size_t> quantities;
    bool dark = false;
};

class ViewedLog {
  public:
    virtual ~ViewedLog() = default;

    // The window's title: the file's name, or what the history belongs to.
    virtual std::string title() const = 0;
    // Takes in what arrived since the last call; called on the window's thread every
    // newsIntervalMs.
    virtual LogNews takeNews() = 0;
    virtual int newsIntervalMs() const = 0;
    virtual ReadingState readingState() const = 0;
    // Stops reading the file; the rows read so far stay.
    virtual void cancelReading() = 0;

    virtual std::size_t rowCount() const = 0;
    virtual SampleTimes times() const = 0;
    // The quantities that can be shown, in the log's column order.
    virtual const std::vector<std::string>& quantityTitles() const = 0;
    // Cells as the log holds them: the row's number, its date and time, a quantity's value.
    virtual std::string numberCell(std::size_t row) const = 0;
    virtual std::string timeCell(std::size_t row) const = 0;
    virtual std::string quantityCell(std::size_t row, std::size_t quantity) const = 0;

    // Draws the chart at size onto cr.
    virtual void draw(cairo_t* cr, int width, int height, const ShownChart& view) const = 0;
    // The time at a column x of the chart as last drawn, with the view as it is now; none
    // outside the plotted area.
    virtual std::optional<double> timeAtX(const ShownChart& view, double x) const = 0;
    virtual FileWriteResult savePicture(const std::string& path, PictureFormat format, int width,
                                        int height, const ShownChart& view) const = 0;
    // The rows first..last (both included) as a log of the same format.
    virtual FileWriteResult saveRows(const std::string& path, std::size_t first,
                                     std::size_t last) const = 0;
};

}  // namespace tarnel::viewer
