// The module and heap lists of CProcVirMem: the snapshot's modules and heap identifiers, the
// entries of one heap within the entry limit, and the dump of a selected entry's block.
#include <wx/dataview.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>

#include <cstring>
#include <utility>

#include "inspector/core/EntryLimit.h"
#include "inspector/core/HeapCells.h"
#include "inspector/core/HexText.h"
#include "inspector/dialog/CProcVirMem.h"
#include "inspector/dialog/ListControls.h"
#include "inspector/reading/InspectorReading.h"
#include "platform/ShownText.h"

namespace tarnel {

using inspector::bytesOf;
using inspector::shown;

void CProcVirMem::LoadSnapshot() {
    ProcessModulesAndHeaps lists = readModulesAndHeaps(platform_, m_nProcessId);
    m_modules = std::move(lists.modules);
    m_heapLists = std::move(lists.heaps);
    for (const MODULEENTRY32& module : m_modules) {
        m_listModule->Append(shown(
            shownText({module.szExePath, strnlen(module.szExePath, sizeof module.szExePath)})));
    }
    for (const std::string& line : heapIdLines(m_heapLists)) {
        m_listHeapId->Append(line);
    }
    inspector::fitLines(*m_listHeapId, GetFont());
}

void CProcVirMem::ShowHeapEntries(std::uint32_t processId, std::uint64_t heapId) {
    const auto limit = static_cast<std::size_t>(EntryLimit());
    HeapEntries read = readHeapEntries(platform_, processId, heapId, limit);
    m_heapEntries = std::move(read.entries);
    m_heapEntryRows.clear();
    if (read.ownProcess) {
        m_heapEntryRows.push_back(notAvailableHeapRow());
    }
    for (std::size_t n = 0; n < m_heapEntries.size(); ++n) {
        m_heapEntryRows.push_back(heapEntryRow(n + 1, m_heapEntries[n]));
    }
    if (!m_heapEntries.empty()) {
        inspector::fitHexColumns(*m_entries, *m_listHeapEntry, inspector::kHeapEntryColumns,
                                 m_heapEntryRows);
    }
    m_entries->Refresh(m_heapEntryRows.size());
}

int CProcVirMem::EntryLimit() {
    // The text first: reading the position makes the spin control take its text over.
    const wxString text = m_spinEntryLimit->GetTextValue();
    const int limit = settleEntryLimit(bytesOf(text), m_spinEntryLimit->GetValue());
    m_spinEntryLimit->SetValue(limit);
    return limit;
}

void CProcVirMem::OnHeapIdSelChange(wxCommandEvent&) {
    const int index = m_listHeapId->GetSelection();
    ClearDump();
    if (index < 0 || static_cast<std::size_t>(index) >= m_heapLists.size()) {
        return;
    }
    const auto heapId = readHexText(bytesOf(m_listHeapId->GetString(static_cast<unsigned>(index))));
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
