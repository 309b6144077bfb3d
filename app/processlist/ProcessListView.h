// The main dialog's process list (list 1009): its columns, List Update, the sort by a clicked
// heading, and the row-to-identifier table `rowPid` that the watch and the process commands read.
// The rows live here as read; the control asks for the texts of the rows it draws.
#pragma once

#include <wx/dataview.h>

#include <cstdint>
#include <vector>

#include "app/processlist/ProcessRows.h"
#include "ui/VirtualList.h"

namespace tarnel {

class Platform;

class ProcessListView {
  public:
    // list: a single-selection list without columns or model yet; it must outlive this object, as
    // must note, a control whose label says after each List Update whether the list hides
    // processes (none: the list does not say). Inserts the columns, gives the list its rows and
    // handles the heading clicks itself.
    ProcessListView(wxDataViewCtrl& list, Platform& platform, wxWindow* note = nullptr);
    ~ProcessListView();
    ProcessListView(const ProcessListView&) = delete;
    ProcessListView& operator=(const ProcessListView&) = delete;

    // Button 1006, the dialog's start-up and Exit Process: refills the list in the last order, with
    // the processor time each process used since the last List Update.
    void OnListUpdate(std::uint32_t processorCount);
    // A heading click: the same column again turns the direction, another sorts it ascending.
    void OnListColumnClick(int column);
    // Re-sorts by `sortColumn` (nothing while no heading was clicked); the selection stays with
    // its process.
    void sortProcessList();

    std::int32_t rowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    // The identifier shown in a row, by the row's current position; 0 for no row.
    std::uint32_t rowPid(long row) const;
    // When the process of a row started, as List Update read it (0 when unknown or no row).
    std::int64_t rowCreated(long row) const;
    // The selected row, -1 when none.
    long selectedRow() const;
    // Selects a row (and shows it), as a click on it would; -1 clears the selection.
    void selectRow(long row);
    // A cell's text; the process commands read "Name" (column 0) and "PID" (column 1).
    wxString rowText(long row, int column) const;

    std::int32_t sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }

  private:
    void onColumnSorted(wxDataViewEvent& event);
    // A figure cut short reads as another figure: the numeric columns widen to their widest
    // text, and come back to their own widths once those hold it again.
    void fitNumberColumns();

    wxDataViewCtrl& list_;
    Platform& platform_;
    wxWindow* note_;
    // In the order shown: `rowPid` of a position is the pid of its row.
    std::vector<ProcessRow> rows_;
    // The processor times of the last List Update, which the next one's "CPU" counts from.
    CpuBaseline cpuBaseline_;
    ui::VirtualList shown_;
    std::int32_t sortColumn_ = -1;  // none until a heading is clicked
    bool sortAscending_ = false;
};

}  // namespace tarnel
