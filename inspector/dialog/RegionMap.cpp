// The region map of CProcVirMem: the walk of the address space into list 1046, its sort by a
// clicked heading, and what selecting a row shows.
#include <wx/dataview.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <numeric>

#include "inspector/core/MapRows.h"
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
    if (processId_ == 0) {
        return 0;
    }
    const ProcessOpening opening = platform_.openProcess(processId_, ProcessUse::Read);
    switch (checkListedProcess(platform_, opening, created_)) {
        case ProcessCheck::Listed:
            break;
        case ProcessCheck::Denied:
            wxMessageBox("Access Denied.\n", "Caution", wxOK | wxICON_NONE, this);
            return -1;
        case ProcessCheck::NotFound:
            wxMessageBox("Process Not Found.\n", "Caution", wxOK | wxICON_NONE, this);
            return -1;
    }
    shownStart_ = opening.process.startTime();
    startRegionWalk(platform_, opening.process, walk_);
    LoadSnapshot(opening.process);
    ContinueWalk(kWalkPiece);
    return 0;
}

bool CProcVirMem::ContinueWalk(std::size_t most) {
    if (!continueRegionWalk(walk_, most, modules_, heapIds_, mapRows_)) {
        return false;
    }
    StopWalk();
    inspector::fitColumns(*mapView_, *mapList_, GetFont(), inspector::kMapColumns, mapRows_.size(),
                          [this](std::size_t row, int column) {
                              return inspector::shown(mapCell(mapRows_[row], column, modules_));
                          });
    // A heading clicked during the walk sorted the rows walked until then.
    if (sortColumn_ == -1) {
        mapView_->Refresh(mapRows_.size(), mapView_->SelectedRows());
    } else {
        SortMap();
    }
    return true;
}

void CProcVirMem::StopWalk() {
    walk_ = {};  // its room as well: a big address space's mappings are many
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
    mapRows_ = {};
    mapView_->Refresh(0);
    heapIdLines_.clear();
    heapIdView_->Refresh(0);
    heapEntries_.clear();
    ownHeaps_ = false;
    entryView_->Refresh(0);
    moduleView_->Refresh(0);
    dumpEdit_->ChangeValue(wxEmptyString);
    modules_.clear();
    heapIds_.clear();
}

void CProcVirMem::OnUpdate(wxCommandEvent&) {
    sortColumn_ = -1;
    mapView_->ShowSortArrow(-1, true);
    LoadMap();
}

void CProcVirMem::OnMapColumnClick(wxDataViewEvent& event) {
    const int column = event.GetColumn();
    // A click beside the last heading names no column.
    if (column < 0 || column >= kMapColumnCount) {
        return;
    }
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    SortMap();
}

void CProcVirMem::SortMap() {
    if (sortColumn_ == -1) {
        return;
    }
    sorting_ = true;
    mapView_->ShowSortArrow(sortColumn_, ascending_);
    // The texts as they stand when the sort begins, each converted once.
    std::vector<MapSortKey> keys;
    keys.reserve(mapRows_.size());
    for (const MapRegion& row : mapRows_) {
        keys.push_back(mapSortKey(mapCell(row, sortColumn_, modules_), sortColumn_));
    }
    std::vector<std::size_t> order(mapRows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareMapSortKeys(keys[a], keys[b], ascending_) < 0;
    });
    // The selected regions keep the selection in their new places.
    std::vector<bool> wasSelected(mapRows_.size());
    for (const long row : mapView_->SelectedRows()) {
        wasSelected[static_cast<std::size_t>(row)] = true;
    }
    std::vector<MapRegion> sorted;
    sorted.reserve(mapRows_.size());
    std::vector<long> selected;
    for (const std::size_t from : order) {
        if (wasSelected[from]) {
            selected.push_back(static_cast<long>(sorted.size()));
        }
        sorted.push_back(mapRows_[from]);
    }
    mapRows_ = std::move(sorted);
    mapView_->Refresh(mapRows_.size(), selected);
    sorting_ = false;
}

void CProcVirMem::OnMapItemChanged(wxDataViewEvent&) {
    if (sorting_) {
        return;
    }
    ClearDump();
    const long row = mapView_->FirstSelected();
    if (row < 0) {
        return;
    }
    const MapSelection selection =
        selectMapRow(mapRow(mapRows_[static_cast<std::size_t>(row)], modules_));
    if (!selection.showDump) {
        return;
    }
    if (selection.listHeapEntries) {
        ShowHeapEntries(processId_, selection.address);
    }
    ShowDump(processId_, selection.address, selection.size);
}

}  // namespace tarnel
