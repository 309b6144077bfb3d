// The main dialog's process list (list 1009): its columns, List Update, the sort by a clicked
// heading, and the row-to-identifier table `rowPid` that the watch and the process commands read.
#pragma once

#include <wx/listctrl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/processlist/ProcessRows.h"

namespace tarnel {

class Platform;

class ProcessListView {
  public:
    // list: a report view with single selection, without columns yet; it must outlive this
    // object. Adds grid lines, inserts the columns and handles the heading clicks itself.
    ProcessListView(wxListCtrl& list, Platform& platform);
    ~ProcessListView();
    ProcessListView(const ProcessListView&) = delete;
    ProcessListView& operator=(const ProcessListView&) = delete;

    // Button 1006, the dialog's start-up and Exit Process: refills the list in the last order.
    void OnListUpdate(std::uint32_t processorCount);
    // A heading click: the same column again turns the direction, another sorts it ascending.
    void OnListColumnClick(int column);
    // Re-sorts by `sortColumn` (nothing while no heading was clicked) and rebuilds `rowPid`.
    void sortProcessList();

    std::int32_t rowCount() const { return rowCount_; }
    // The identifier shown in a row, by the row's current position; 0 for no row.
    std::uint32_t rowPid(long row) const;
    // When the process of a row started, as List Update read it (0 when unknown or no row).
    std::int64_t rowCreated(long row) const;
    // The selected row, -1 when none.
    long selectedRow() const;
    // A cell's text; the process commands read "Name" (column 0) and "PID" (column 1).
    wxString rowText(long row, int column) const;

    std::int32_t sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }

  private:
    static int wxCALLBACK compareRows(wxIntPtr a, wxIntPtr b, wxIntPtr self);
    void onColumnClick(wxListEvent& event);

    wxListCtrl& list_;
    Platform& platform_;
    std::int32_t rowCount_ = 0;
    std::array<std::uint32_t, kMaxProcesses> rowPid_{};
    // (pid, start time) of the last List Update's rows, by pid: the rows move when sorted.
    std::vector<std::pair<std::uint32_t, std::int64_t>> created_;
    std::int32_t sortColumn_ = -1;  // none until a heading is clicked
    bool sortAscending_ = false;
    // The sort column's texts as they stood when the sort began, by the rows' former positions.
    std::vector<std::string> sortTexts_;
};

}  // namespace tarnel
