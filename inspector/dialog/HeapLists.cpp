// The module and heap lists of CProcVirMem: the snapshot's modules and heap identifiers, the
// entries of one heap within the entry limit, and the dump of a selected entry's block.
#include <wx/dataview.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "inspector/core/HeapCells.h"
#include "inspector/core/HexText.h"
#include "inspector/dialog/CProcVirMem.h"
#include "inspector/dialog/ListControls.h"
#include "inspector/reading/InspectorReading.h"

namespace tarnel {

using inspector::bytesOf;

// Takes the modules from walk_.mappings, so it has to run after startRegionWalk has read them and
// before the walk ends, since StopWalk empties the walk and its mappings with it. Its modules_ and
// heapIds_ are what ContinueWalk then hands to continueRegionWalk to name image regions and number
// heaps.
void CProcVirMem::LoadSnapshot(const ProcessRef& process) {
    ProcessModulesAndHeaps lists = readModulesAndHeaps(platform_, process, walk_.mappings);
    modules_ = std::move(lists.modules);
    heapIds_ = std::move(lists.heaps);
    // Built from heapIds_ in the same order, so row i of the heap list stands for heapIds_[i],
    // which the bounds check in OnHeapIdSelChange relies on.
    heapIdLines_ = heapIdLines(heapIds_);
    std::vector<wxString> lines;
    for (const Module& module : modules_) {
        lines.push_back(inspector::moduleLine(module));
    }
    // Module paths keep their font and the list scrolls sideways (shrink false); heap identifiers
    // are shrunk to fit instead (true).
    inspector::fitLines(*moduleView_, *moduleList_, GetFont(), lines, false);
    moduleView_->Refresh(modules_.size());
    // The vector is reused: assign replaces the module lines with the heap lines.
    lines.assign(heapIdLines_.begin(), heapIdLines_.end());
    inspector::fitLines(*heapIdView_, *heapIdList_, GetFont(), lines, true);
    heapIdView_->Refresh(heapIdLines_.size());
}

void CProcVirMem::ShowHeapEntries(std::uint32_t processId, std::uint64_t heapId) {
    // EntryLimit writes the settled value back into the spin control, so the limit shown is the
    // limit read with.
    const auto limit = static_cast<std::size_t>(EntryLimit());
    HeapEntries read = readHeapEntries(platform_, processId, shownStart_, heapId, limit);
    heapEntries_ = std::move(read.entries);
    ownHeaps_ = read.ownProcess;
    // For this program's own process no entries are read; the list then shows a single "Not
    // Available." row, and since heapEntries_ stays empty, selecting that row fails the range
    // check in OnHeapEntryItemChanged and shows no dump.
    const std::size_t rows = ownHeaps_ ? 1 : heapEntries_.size();
    inspector::fitColumns(*entryView_, *heapEntryList_, GetFont(), inspector::kHeapEntryColumns,
                          rows,
                          [this](std::size_t row, int column) { return entryCell(row, column); });
    entryView_->Refresh(rows);
}

wxString CProcVirMem::entryCell(std::size_t row, int column) const {
    const HeapEntryRow cells =
        ownHeaps_ ? notAvailableHeapRow() : heapEntryRow(row + 1, heapEntries_[row]);
    return inspector::shown(cells[static_cast<std::size_t>(column)]);
}

int CProcVirMem::EntryLimit() {
    // The text first: reading the position makes the spin control take its text over.
    const wxString text = entryLimitSpin_->GetTextValue();
    const int limit = settleEntryLimit(bytesOf(text), entryLimitSpin_->GetValue());
    entryLimitSpin_->SetValue(limit);
    return limit;
}

void CProcVirMem::OnHeapIdSelChange(wxDataViewEvent&) {
    const long index = heapIdView_->FirstSelected();
    // The dump is cleared before the range check, so a cleared selection also empties it.
    ClearDump();
    if (index < 0 || static_cast<std::size_t>(index) >= heapIds_.size()) {
        return;
    }
    // The identifier is parsed back from its shown line; a line that does not parse leaves the
    // entry list as it stood.
    const auto heapId = readHexText(heapIdLines_[static_cast<std::size_t>(index)]);
    if (heapId) {
        ShowHeapEntries(processId_, *heapId);
    }
}

void CProcVirMem::OnHeapEntryItemChanged(wxDataViewEvent&) {
    // sorting_ is set only while SortMap rebuilds the lists; selection events raised then are
    // ignored, so no dump is cleared or read in the middle of a sort.
    if (sorting_) {
        return;
    }
    ClearDump();
    const long row = entryView_->FirstSelected();
    if (row < 0 || static_cast<std::size_t>(row) >= heapEntries_.size()) {
        return;
    }
    const HeapBlock& entry = heapEntries_[static_cast<std::size_t>(row)];
    ShowDump(processId_, entry.address, entry.size);
}

}  // namespace tarnel
