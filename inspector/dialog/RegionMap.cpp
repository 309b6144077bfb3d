// The region map of CProcVirMem: the walk of the address space into list 1046, its sort by a
// clicked heading, and what selecting a row shows.
#include <wx/dataview.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <numeric>

#include "inspector/core/CompareMapRows.h"
#include "inspector/core/MapSelection.h"
#include "inspector/dialog/CProcVirMem.h"
#include "inspector/dialog/ListControls.h"
#include "inspector/reading/InspectorReading.h"
#include "platform/Platform.h"

namespace tarnel {

namespace {

// Regions walked between two looks at the user's events: a few milliseconds' work.
constexpr std::size_t kWalkPiece = 4096;

}  // namespace

int CProcVirMem::LoadMap() {
    ClearViews();
    if (m_nProcessId == 0) {
        return 0;
    }
    ProcessHandle process = platform_.OpenProcess(PROCESS_QUERY_INFORMATION, m_nProcessId);
    switch (checkListedProcess(platform_, process, m_nProcessId, m_nCreated)) {
        case ProcessCheck::Listed:
            break;
        case ProcessCheck::Denied:
            wxMessageBox("Access Denied.\n", "Caution", wxOK | wxICON_NONE, this);
            return -1;
        case ProcessCheck::NotFound:
            wxMessageBox("Process Not Found.\n", "Caution", wxOK | wxICON_NONE, this);
            return -1;
    }
    LoadSnapshot();
    m_walkProcess = std::move(process);
    ContinueWalk(kWalkPiece);
    return 0;
}

bool CProcVirMem::ContinueWalk(std::size_t most) {
    walkRegions(platform_, m_walkProcess, m_walk, most);
    for (const MEMORY_BASIC_INFORMATION& region : m_walk.regions) {
        m_mapRows.push_back(mapRegion(m_mapRows.size() + 1, region, m_modules, m_heapLists));
    }
    m_walk.regions.clear();
    if (!m_walk.ended) {
        return false;
    }
    if (m_walk.failed) {
        m_mapRows.push_back(closingMapRegion(m_mapRows.size() + 1, m_walk.stopAddress));
    }
    StopWalk();
    inspector::fitColumns(*m_map, *m_listMap, GetFont(), inspector::kMapColumns, m_mapRows.size(),
                          [this](std::size_t row, int column) {
                              return inspector::shown(mapCell(m_mapRows[row], column, m_modules));
                          });
    // A heading clicked during the walk sorted the rows walked until then.
    if (m_nSortColumn == -1) {
        m_map->Refresh(m_mapRows.size(), m_map->SelectedRows());
    } else {
        SortMap();
    }
    return true;
}

void CProcVirMem::StopWalk() {
    m_walkProcess = {};
    m_walk = {};
}

void CProcVirMem::FinishWalk() {
    if (Walking()) {
        ContinueWalk(SIZE_MAX);
    }
}

void CProcVirMem::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (!Walking()) {
        return;
    }
    // Closed: the walk is of no more use.
    if (!IsShown()) {
        StopWalk();
        return;
    }
    if (!ContinueWalk(kWalkPiece)) {
        event.RequestMore();
    }
}

void CProcVirMem::ClearViews() {
    StopWalk();
    m_mapRows = {};
    m_map->Refresh(0);
    m_heapIdLines.clear();
    m_heapIds->Refresh(0);
    m_heapEntries.clear();
    m_bOwnHeaps = false;
    m_entries->Refresh(0);
    m_moduleLines->Refresh(0);
    m_editDump->ChangeValue(wxEmptyString);
    m_modules.clear();
    m_heapLists.clear();
}

void CProcVirMem::OnUpdate(wxCommandEvent&) {
    m_nSortColumn = -1;
    m_map->ShowSortArrow(-1, true);
    LoadMap();
}

void CProcVirMem::OnMapColumnClick(wxDataViewEvent& event) {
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
    m_map->ShowSortArrow(m_nSortColumn, m_bAscending);
    // The texts as they stand when the sort begins, each converted once.
    std::vector<MapSortKey> keys;
    keys.reserve(m_mapRows.size());
    for (const MapRegion& row : m_mapRows) {
        keys.push_back(mapSortKey(mapCell(row, m_nSortColumn, m_modules), m_nSortColumn));
    }
    std::vector<std::size_t> order(m_mapRows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareMapSortKeys(keys[a], keys[b], m_bAscending) < 0;
    });
    // The selected regions keep the selection in their new places.
    std::vector<bool> wasSelected(m_mapRows.size());
    for (const long row : m_map->SelectedRows()) {
        wasSelected[static_cast<std::size_t>(row)] = true;
    }
    std::vector<MapRegion> sorted;
    sorted.reserve(m_mapRows.size());
    std::vector<long> selected;
    for (const std::size_t from : order) {
        if (wasSelected[from]) {
            selected.push_back(static_cast<long>(sorted.size()));
        }
        sorted.push_back(m_mapRows[from]);
    }
    m_mapRows = std::move(sorted);
    m_map->Refresh(m_mapRows.size(), selected);
    m_bSorting = false;
}

void CProcVirMem::OnMapItemChanged(wxDataViewEvent&) {
    if (m_bSorting) {
        return;
    }
    ClearDump();
    const long row = m_map->FirstSelected();
    if (row < 0) {
        return;
    }
    const MapSelection selection =
        selectMapRow(mapRow(m_mapRows[static_cast<std::size_t>(row)], m_modules));
    if (!selection.showDump) {
        return;
    }
    if (selection.listHeapEntries) {
        ShowHeapEntries(m_nProcessId, selection.address);
    }
    ShowDump(m_nProcessId, selection.address, selection.size);
}

}  // namespace tarnel
