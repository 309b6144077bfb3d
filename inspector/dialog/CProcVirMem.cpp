#include "inspector/dialog/CProcVirMem.h"

#include <wx/dataview.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "inspector/core/HeapCells.h"
#include "inspector/core/HexText.h"
#include "inspector/core/MapRows.h"
#include "inspector/dialog/ListControls.h"
#include "platform/Platform.h"
#include "platform/files/OutputFile.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/FileDialog.h"
#include "ui/WholeLines.h"

namespace tarnel {

namespace {

constexpr int kSmallestDumpPoints = 6;

// The spin control holds the number and its arrows in one: it stands where the edit and the
// up-down stand together, and grows leftwards inside the entry-limit box when that is too narrow.
void placeEntryLimit(wxSpinCtrl& spin, const wxRect& edit, const wxRect& upDown) {
    wxRect rect = edit.Union(upDown);
    const int needed = spin.GetBestSize().x;
    if (rect.width < needed) {
        rect.x = rect.GetRight() + 1 - needed;
        rect.width = needed;
    }
    spin.SetSize(rect);
}

// The largest whole point size of `font` whose character cells are at most `pixels` high and in
// which `line` is at most `room` pixels wide. Whole points: the edit and its header each round a
// fractional size their own way, and the header must stand over the dump's columns.
void fitDumpFont(wxFont& font, int pixels, const wxString& line, int room,
                 const wxWindow& measuring) {
    for (int points = pixels; points > kSmallestDumpPoints; --points) {
        font.SetPointSize(points);
        int width = 0;
        int height = 0;
        measuring.GetTextExtent(line, &width, &height, nullptr, nullptr, &font);
        if (height <= pixels && width <= room) {
            return;
        }
    }
    font.SetPointSize(kSmallestDumpPoints);
}

}  // namespace

CProcVirMem::CProcVirMem(Platform& platform)
    : ui::TemplateDialog(nullptr, res::kProcVirMemDialog), platform_(platform) {
    dumpText_.reserve(kDumpLimit / 16 * 100);
    // The map's walk goes on while the dialog is idle.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    SetUpControls();
}

CProcVirMem::~CProcVirMem() = default;

void CProcVirMem::SetUpControls() {
    mapList_ = ControlAs<wxDataViewCtrl>(res::IDC_MAP);
    dumpEdit_ = ControlAs<wxTextCtrl>(res::IDC_DUMP);
    moduleList_ = ControlAs<wxDataViewCtrl>(res::IDC_MODULE_LIST);
    heapIdList_ = ControlAs<wxDataViewCtrl>(res::IDC_HEAP_IDS);
    heapEntryList_ = ControlAs<wxDataViewCtrl>(res::IDC_HEAP_ENTRIES);
    entryLimitSpin_ = ControlAs<wxSpinCtrl>(res::IDC_ENTRY_LIMIT);
    dumpHeader_ = ControlAs<wxStaticText>(res::IDC_DUMP_HEADER);
    mapView_ = std::make_unique<ui::VirtualList>(
        *mapList_, inspector::kMapColumns, true, [this](std::size_t row, int column) {
            return inspector::shown(mapCell(mapRows_[row], column, modules_));
        });
    entryView_ = std::make_unique<ui::VirtualList>(
        *heapEntryList_, inspector::kHeapEntryColumns, false,
        [this](std::size_t row, int column) { return entryCell(row, column); });
    moduleView_ = std::make_unique<ui::VirtualList>(
        *moduleList_, inspector::kLineColumn, false,
        [this](std::size_t row, int) { return inspector::moduleLine(modules_[row]); });
    // In ascending order of the values: as text, identifiers of different widths would not be.
    heapIdView_ = std::make_unique<ui::VirtualList>(
        *heapIdList_, inspector::kLineColumn, false,
        [this](std::size_t row, int) { return wxString(heapIdLines_[row]); });

    MakeDumpFont();
    dumpEdit_->SetMargins(0);
    ui::KeepLinesWhole(*dumpEdit_);
    ui::KeepOnOneLine(*dumpHeader_);
    ShowDumpHeader(kMinHexDigits);

    entryLimitSpin_->SetRange(kEntryLimitMin, kEntryLimitMax);
    entryLimitSpin_->SetValue(kEntryLimitStart);
    placeEntryLimit(*entryLimitSpin_, ControlRect(res::IDC_ENTRY_LIMIT),
                    ControlRect(res::IDC_ENTRY_LIMIT_SPIN));
}

void CProcVirMem::MakeDumpFont() {
    wxFont font = GetFont();
    font.SetFamily(wxFONTFAMILY_TELETYPE);
    dumpFont_ = std::make_unique<wxFont>(font);
    dumpCellHeight_ = dumpCellHeight(platform_.characterLocale());
}

void CProcVirMem::ShowDumpHeader(int digits) {
    const wxString header = dumpHeaderText(digits);
    // The dump's lines are as long as its header: the whole of each shows without scrolling.
    const int room =
        dumpEdit_->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, dumpEdit_);
    wxFont font = *dumpFont_;
    fitDumpFont(font, dumpCellHeight_, header, room, *this);
    if (font != dumpEdit_->GetFont()) {
        dumpEdit_->SetFont(font);
        dumpHeader_->SetFont(font);
    }
    dumpHeader_->SetLabel(header);
}

void CProcVirMem::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    // Its result is shown by LoadMap itself: the dialog opens with empty views after it.
    LoadMap();
}

void CProcVirMem::OnMapSave(wxCommandEvent&) {
    // The file holds the whole map, never part of it.
    FinishWalk();
    ui::SaveThroughDialog(this, [this](const std::string& path) {
        return writeFile(path, mapFileText(processName_, mapRows_.size(), [this](std::size_t i) {
                             return mapRow(mapRows_[i], modules_);
                         }));
    });
}

// clang-format off
wxBEGIN_EVENT_TABLE(CProcVirMem, ui::TemplateDialog)
    EVT_INIT_DIALOG(CProcVirMem::OnInitDialog)
    EVT_IDLE(CProcVirMem::OnIdle)
    EVT_BUTTON(res::IDC_UPDATE, CProcVirMem::OnUpdate)
    EVT_DATAVIEW_COLUMN_SORTED(res::IDC_MAP, CProcVirMem::OnMapColumnClick)
    EVT_BUTTON(res::IDC_MAP_SAVE, CProcVirMem::OnMapSave)
    EVT_DATAVIEW_SELECTION_CHANGED(res::IDC_HEAP_IDS, CProcVirMem::OnHeapIdSelChange)
    EVT_DATAVIEW_SELECTION_CHANGED(res::IDC_HEAP_ENTRIES, CProcVirMem::OnHeapEntryItemChanged)
    EVT_DATAVIEW_SELECTION_CHANGED(res::IDC_MAP, CProcVirMem::OnMapItemChanged)
wxEND_EVENT_TABLE()
// clang-format on

}  // namespace tarnel
