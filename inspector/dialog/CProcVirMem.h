// The virtual-memory inspector (dialog 134): the region map of one process, its modules, heaps
// and heap entries, a dump of a selected region or heap block, and the map's save. It reaches the
// system only through the platform it is given.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inspector/core/DumpText.h"
#include "inspector/core/MapCells.h"
#include "platform/MemoryRecords.h"
#include "platform/ProcessHandle.h"
#include "ui/TemplateDialog.h"

class wxFont;
class wxInitDialogEvent;
class wxListBox;
class wxListCtrl;
class wxListEvent;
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

    // Rebuilds every view for m_nProcessId; -1 when the process cannot be opened.
    int LoadMap();
    void ClearViews();
    void SortMap();
    void LoadSnapshot();
    void ShowHeapEntries(std::uint32_t processId, std::uint64_t heapId);
    // 0 when a dump is shown, -1 when "No Access" is.
    int ShowDump(std::uint32_t processId, std::uint64_t address, std::uint64_t size);

    // Set by the opener before the dialog runs.
    std::uint32_t m_nProcessId = 0;
    std::string m_strProcessName;  // as listed, written into the map file

  private:
    void SetUpControls();
    void MakeDumpFont();
    // One row per region from address 0, and the closing row where a query fails.
    void ShowRegions(const ProcessHandle& process);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnMapColumnClick(wxListEvent& event);
    void OnMapSave(wxCommandEvent& event);
    void OnHeapIdSelChange(wxCommandEvent& event);
    void OnHeapEntryItemChanged(wxListEvent& event);
    void OnMapItemChanged(wxListEvent& event);

    MapRow MapRowAt(long row) const;
    int EntryLimit();
    // Empties the dump and shows it empty at once, while the next one is made.
    void ClearDump();
    static int wxCALLBACK CompareMapItems(wxIntPtr a, wxIntPtr b, wxIntPtr self);

    Platform& platform_;
    std::unique_ptr<wxFont> m_pDumpFont;
    std::vector<MODULEENTRY32> m_modules;
    std::vector<HEAPLIST32> m_heapLists;
    std::vector<HEAPENTRY32> m_heapEntries;
    bool m_bSorting = false;
    bool m_bAscending = true;
    std::int32_t m_nSortColumn = -1;
    // The sort column's texts as they stood when the sort began, by the rows' former positions.
    std::vector<std::string> m_sortTexts;
    std::array<std::uint8_t, kDumpLimit> m_dumpBytes;
    std::string m_dumpText;

    wxListCtrl* m_listMap = nullptr;
    wxTextCtrl* m_editDump = nullptr;
    wxListBox* m_listModule = nullptr;
    wxListBox* m_listHeapId = nullptr;
    wxListCtrl* m_listHeapEntry = nullptr;
    wxSpinCtrl* m_spinEntryLimit = nullptr;
    wxStaticText* m_staticDump = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tarnel
