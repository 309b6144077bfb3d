// A viewed log kept as a watch-log table, whatever it was read from: the quantities are its
// columns after "No." and "Date/Time", times are its time axis in seconds, cells come back as the
// log's text holds them, and a range saves as the log's own head and lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "engine/watchlog/LogTable.h"
#include "viewer/ViewedLog.h"

namespace tarnel::viewer {

class TableLog : public ViewedLog {
  public:
    std::size_t rowCount() const override;
    SampleTimes times() const override;
    const std::vector<std::string>& quantityTitles() const override { return titles_; }
    std::string numberCell(std::size_t row) const override;
    std::string timeCell(std::size_t row) const override;
    std::string quantityCell(std::size_t row, std::size_t quantity) const override;

    void draw(cairo_t* cr, int width, int height, const ShownChart& view) const override;
    std::optional<double> timeAtX(const ShownChart& view, double x) const override;
    FileWriteResult savePicture(const std::string& path, PictureFormat format, int width,
                                int height, const ShownChart& view) const override;
    FileWriteResult saveRows(const std::string& path, std::size_t first,
                             std::size_t last) const override;

    const std::optional<LogTable>& table() const { return table_; }

  protected:
    // The table was made or made again: the quantities follow its columns, the cells its rows.
    void tableChanged();
    // The log's bytes from offset, up to length of them; what the range save copies.
    virtual std::string bytesAt(std::uint64_t offset, std::uint64_t length) const = 0;
    // Why the range may not be saved at path (it is the opened file itself); none when it may.
    virtual std::optional<std::string> refuseTarget(const std::string& path) const = 0;

    std::optional<LogTable> table_;

  private:
    chart::ChartView chartView(const ShownChart& view) const;

    // Where the row's line ends, its line end included.
    std::uint64_t lineEnd(std::size_t row) const;
    // The cells of one row, read once for every cell the readout asks of it.
    const std::vector<std::string>& rowCells(std::size_t row) const;

    std::vector<std::string> titles_;
    // Where the last drawing put the plot, for the pointer.
    mutable std::optional<chart::ChartLayout> layout_;
    mutable std::optional<std::size_t> cachedRow_;
    mutable std::vector<std::string> cachedCells_;
};

}  // namespace tarnel::viewer
