// The module and heap lists of CProcVirMem: the snapshot's modules and heap identifiers, the
// entries of one heap within the entry limit, and the dump of a selected entry's block.
#include <wx/dataview.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "inspector/core/EntryLimit.h"
#include "inspector/core/HeapCells.h"
#include "inspector/core/HexText.h"
#include "inspector/dialog/CProcVirMem.h"
#include "inspector/dialog/ListControls.h"
#include "inspector/reading/InspectorReading.h"

namespace tarnel {

using inspector::bytesOf;

void CProcVirMem::LoadSnapshot() {
    ProcessModulesAndHeaps lists = readModulesAndHeaps(platform_, m_nProcessId);
    m_modules = std::move(lists.modules);
    m_heapLists = std::move(lists.heaps);
    m_heapIdLines = heapIdLines(m_heapLists);
    std::vector<wxString> lines;
    for (const MODULEENTRY32& module : m_modules) {
        lines.push_back(inspector::moduleLine(module));
    }
    inspector::fitLines(*m_moduleLines, *m_listModule, GetFont(), lines, false);
    m_moduleLines->Refresh(m_modules.size());
    lines.assign(m_heapIdLines.begin(), m_heapIdLines.end());
    inspector::fitLines(*m_heapIds, *m_listHeapId, GetFont(), lines, true);
    m_heapIds->Refresh(m_heapIdLines.size());
}

void CProcVirMem::ShowHeapEntries(std::uint32_t processId, std::uint64_t heapId) {
    const auto limit = static_cast<std::size_t>(EntryLimit());
    HeapEntries read = readHeapEntries(platform_, processId, heapId, limit);
    m_heapEntries = std::move(read.entries);
    m_bOwnHeaps = read.ownProcess;
    const std::size_t rows = m_bOwnHeaps ? 1 : m_heapEntries.size();
    inspector::fitColumns(*m_entries, *m_listHeapEntry, GetFont(), inspector::kHeapEntryColumns,
                          rows,
                          [this](std::size_t row, int column) { return entryCell(row, column); });
    m_entries->Refresh(rows);
}

wxString CProcVirMem::entryCell(std::size_t row, int column) const {
    const HeapEntryRow cells =
        m_bOwnHeaps ? notAvailableHeapRow() : heapEntryRow(row + 1, m_heapEntries[row]);
    return inspector::shown(cells[static_cast<std::size_t>(column)]);
}

int CProcVirMem::EntryLimit() {
    // The text first: reading the position makes the spin control take its text over.
    const wxString text = m_spinEntryLimit->GetTextValue();
    const int limit = settleEntryLimit(bytesOf(text), m_spinEntryLimit->GetValue());
    m_spinEntryLimit->SetValue(limit);
    return limit;
}

void CProcVirMem::OnHeapIdSelChange(wxDataViewEvent&) {
    const long index = m_heapIds->FirstSelected();
    ClearDump();
    if (index < 0 || static_cast<std::size_t>(index) >= m_heapLists.size()) {
        return;
    }
    const auto heapId = readHexText(m_heapIdLines[static_cast<std::size_t>(index)]);
    if (heapId) {
        ShowHeapEntries(m_nProcessId, *heapId);
    }
}

void CProcVirMem::OnHeapEntryItemChanged(wxDataViewEvent&) {
    if (m_bSorting) {
        return;
    }
    ClearDump();
    const long row = m_entries->FirstSelected();
    if (row < 0 || static_cast<std::size_t>(row) >= m_heapEntries.size()) {
        return;
    }
    const HEAPENTRY32& entry = m_heapEntries[static_cast<std::size_t>(row)];
    ShowDump(m_nProcessId, entry.dwAddress, entry.dwBlockSize);
}

}  // namespace tarnel
