// The virtual-memory inspector (dialog 134): the region map of one process, its modules, heaps
// and heap entries, a dump of a selected region or heap block, and the map's save. It reaches the
// system only through the platform it is given.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inspector/core/DumpText.h"
#include "inspector/core/HeapCells.h"
#include "inspector/core/MapRows.h"
#include "inspector/reading/InspectorReading.h"
#include "platform/FreedMemory.h"
#include "ui/TemplateDialog.h"
#include "ui/VirtualList.h"

class wxFont;
class wxIdleEvent;
class wxInitDialogEvent;
class wxDataViewCtrl;
class wxDataViewEvent;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace tarnel {

class Platform;

class CProcVirMem : public ui::TemplateDialog {
  public:
    // Without a parent: the toolkit picks the owner while it runs modally.
    explicit CProcVirMem(Platform& platform);
    ~CProcVirMem() override;

    // Rebuilds every view for the process; -1 when the process cannot be opened.
    int LoadMap();
    void ClearViews();
    void SortMap();
    // The modules among the walk's mappings, and the heaps.
    void LoadSnapshot(const ProcessRef& process);
    void ShowHeapEntries(std::uint32_t processId, std::uint64_t heapId);
    // 0 when a dump is shown, -1 when "No Access" is.
    int ShowDump(std::uint32_t processId, std::uint64_t address, std::uint64_t size);
    // True while the map's walk goes on.
    bool Walking() const { return !walk_.ended; }
    // Walks what remains of the map at once.
    void FinishWalk();

    // The process to inspect, given by the opener before the dialog runs; name as listed, written
    // into the map file. created is the listed process's start time (100 ns since 1601): another
    // process that took its identifier is not shown as it; 0 takes whichever has the identifier.
    void SetProcess(std::uint32_t processId, std::string name = {}, std::int64_t created = 0) {
        processId_ = processId;
        processName_ = std::move(name);
        created_ = created;
    }
    std::uint32_t ProcessId() const { return processId_; }
    const std::string& ProcessName() const { return processName_; }
    std::int64_t Created() const { return created_; }

  private:
    void SetUpControls();
    void MakeDumpFont();
    // The header over a dump whose labels have `digits` digits, and the dump's font sized so
    // that its lines fit the edit.
    void ShowDumpHeader(int digits);
    // The map's walk goes on in pieces while the dialog is idle, so that the dialog paints and
    // answers during the walk of a big address space; Update and closing the dialog stop it.
    // One row per region from address 0, and the closing row where no region can be described;
    // the rows are shown when the walk ends. True once it has ended.
    bool ContinueWalk(std::size_t most);
    void StopWalk();
    void OnIdle(wxIdleEvent& event);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnMapColumnClick(wxDataViewEvent& event);
    void OnMapSave(wxCommandEvent& event);
    void OnHeapIdSelChange(wxDataViewEvent& event);
    void OnHeapEntryItemChanged(wxDataViewEvent& event);
    void OnMapItemChanged(wxDataViewEvent& event);

    int EntryLimit();
    // The text of a heap-entry list's cell.
    wxString entryCell(std::size_t row, int column) const;
    // Empties the dump and shows it empty at once, while the next one is made.
    void ClearDump();

    // First, so that what the lists and walks below held goes back to the system once they are
    // gone: a big address space's rows are tens of megabytes.
    ReturnsFreedMemory returnsFreedMemory_;
    Platform& platform_;
    std::uint32_t processId_ = 0;
    std::string processName_;
    std::int64_t created_ = 0;
    std::unique_ptr<wxFont> dumpFont_;  // its face; each dump gives it its size
    int dumpCellHeight_ = 15;           // pixels at most
    // The process shown: dumps and heap entries read only the process that started then.
    std::int64_t shownStart_ = 0;
    std::vector<Module> modules_;
    std::vector<std::uint64_t> heapIds_;  // in the platform's order, which numbers them
    std::vector<HeapBlock> heapEntries_;
    bool sorting_ = false;
    bool ascending_ = true;
    std::int32_t sortColumn_ = -1;
    // The rows the lists show, in their order.
    std::vector<MapRegion> mapRows_;
    std::vector<std::string> heapIdLines_;
    RegionWalk walk_;  // holds the mappings read while the map's walk goes on
    // The heap-entry list shows the one "Not Available." row of this program's own heaps.
    bool ownHeaps_ = false;
    std::array<std::uint8_t, kDumpLimit> dumpBytes_;
    std::string dumpText_;

    wxDataViewCtrl* mapList_ = nullptr;
    wxTextCtrl* dumpEdit_ = nullptr;
    wxDataViewCtrl* moduleList_ = nullptr;
    wxDataViewCtrl* heapIdList_ = nullptr;
    wxDataViewCtrl* heapEntryList_ = nullptr;
    wxSpinCtrl* entryLimitSpin_ = nullptr;
    wxStaticText* dumpHeader_ = nullptr;
    std::unique_ptr<ui::VirtualList> mapView_;
    std::unique_ptr<ui::VirtualList> entryView_;
    std::unique_ptr<ui::VirtualList> moduleView_;
    std::unique_ptr<ui::VirtualList> heapIdView_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tarnel
