// The region map of CProcVirMem: the walk of the address space into list 1046, its sort by a
// clicked heading, and what selecting a row shows.
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include "inspector/core/CompareMapRows.h"
#include "inspector/core/MapSelection.h"
#include "inspector/dialog/CProcVirMem.h"
#include "inspector/dialog/ListControls.h"
#include "inspector/reading/InspectorReading.h"
#include "platform/Platform.h"

namespace tarnel {

using inspector::bytesOf;
using inspector::firstSelected;
using inspector::insertRow;

int CProcVirMem::LoadMap() {
    ClearViews();
    if (m_nProcessId == 0) {
        return 0;
    }
    const ProcessHandle process = platform_.OpenProcess(PROCESS_QUERY_INFORMATION, m_nProcessId);
    if (!process) {
        wxMessageBox("Process Not Found.\n", "Caution", wxOK | wxICON_NONE, this);
        return -1;
    }
    LoadSnapshot();
    const wxWindowUpdateLocker frozen(m_listMap);
    ShowRegions(process);
    inspector::fitHexColumns(*m_listMap, inspector::kMapColumns);
    return 0;
}

void CProcVirMem::ShowRegions(const ProcessHandle& process) {
    const RegionWalk walk = walkRegions(platform_, process);
    std::size_t n = 0;
    for (const MEMORY_BASIC_INFORMATION& region : walk.regions) {
        insertRow(*m_listMap, static_cast<long>(n), mapRow(n + 1, region, m_modules, m_heapLists));
        ++n;
    }
    if (walk.failed) {
        insertRow(*m_listMap, static_cast<long>(n), closingMapRow(n + 1, walk.stopAddress));
    }
}

void CProcVirMem::ClearViews() {
    m_listMap->DeleteAllItems();
    m_listHeapId->Clear();
    m_listHeapEntry->DeleteAllItems();
    m_listModule->Clear();
    m_editDump->ChangeValue(wxEmptyString);
    m_modules.clear();
    m_heapLists.clear();
    m_heapEntries.clear();
}

void CProcVirMem::OnUpdate(wxCommandEvent&) {
    m_nSortColumn = -1;
    LoadMap();
}

void CProcVirMem::OnMapColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    // A click beside the last heading names no column.
    if (column < 0 || column >= kMapColumnCount) {
        return;
    }
    m_bAscending = column == m_nSortColumn ? !m_bAscending : true;
    m_nSortColumn = column;
    SortMap();
}

void CProcVirMem::SortMap() {
    if (m_nSortColumn == -1) {
        return;
    }
    m_bSorting = true;
    const long count = m_listMap->GetItemCount();
    std::vector<bool> selected(static_cast<std::size_t>(count));
    m_sortTexts.clear();
    m_sortTexts.reserve(static_cast<std::size_t>(count));
    for (long row = 0; row < count; ++row) {
        m_listMap->SetItemData(row, row);
        m_sortTexts.push_back(bytesOf(m_listMap->GetItemText(row, m_nSortColumn)));
        selected[static_cast<std::size_t>(row)] =
            m_listMap->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    }
    m_listMap->SortItems(&CProcVirMem::CompareMapItems, reinterpret_cast<wxIntPtr>(this));
    // This list drops its selection when it sorts; the selected regions keep it.
    for (long row = 0; row < count; ++row) {
        if (selected[m_listMap->GetItemData(row)]) {
            m_listMap->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    m_bSorting = false;
}

int wxCALLBACK CProcVirMem::CompareMapItems(wxIntPtr a, wxIntPtr b, wxIntPtr self) {
    const auto& dialog = *reinterpret_cast<const CProcVirMem*>(self);
    return CompareMapRows(dialog.m_sortTexts[static_cast<std::size_t>(a)],
                          dialog.m_sortTexts[static_cast<std::size_t>(b)], dialog.m_nSortColumn,
                          dialog.m_bAscending);
}

void CProcVirMem::OnMapItemChanged(wxListEvent&) {
    if (m_bSorting) {
        return;
    }
    ClearDump();
    const long row = firstSelected(*m_listMap);
    if (row < 0) {
        return;
    }
    const MapSelection selection = selectMapRow(MapRowAt(row));
    if (!selection.showDump) {
        return;
    }
    if (selection.listHeapEntries) {
        ShowHeapEntries(m_nProcessId, selection.address);
    }
    ShowDump(m_nProcessId, selection.address, selection.size);
}

MapRow CProcVirMem::MapRowAt(long row) const {
    MapRow cells;
    for (int column = 0; column < kMapColumnCount; ++column) {
        cells[static_cast<std::size_t>(column)] = bytesOf(m_listMap->GetItemText(row, column));
    }
    return cells;
}

}  // namespace tarnel
