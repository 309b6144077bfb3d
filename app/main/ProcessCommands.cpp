// The commands on a listed process: its context menu, the virtual-memory inspector and Exit
// Process. They act on the row selected when they run, whether or not a watch runs.
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <memory>
#include <optional>
#include <string>

#include "app/main/CTarnelDlg.h"
#include "app/processlist/ProcessListView.h"
#include "inspector/dialog/CProcVirMem.h"
#include "platform/Platform.h"
#include "res/Menus.h"
#include "ui/ProgramMessage.h"
#include "ui/Resources.h"

namespace tarnel {

namespace {

// Where a menu opened from the keyboard stands: just inside the dialog's client area.
constexpr int kKeyboardMenuOffset = 5;

struct ListedProcess {
    wxString name;
    std::uint32_t pid = 0;
    std::int64_t created = 0;
};

std::optional<ListedProcess> selectedProcess(const ProcessListView& list) {
    const long row = list.selectedRow();
    if (row == -1) {
        return std::nullopt;
    }
    return ListedProcess{list.rowText(row, kColumnName), list.rowPid(row), list.rowCreated(row)};
}

}  // namespace

void CTarnelDlg::OnListRightClick(wxDataViewEvent& event) {
    // The menu opens wherever the list was clicked, on a row or not; a menu asked for from the
    // keyboard has no pointer position.
    const wxPoint at = event.GetPosition() == wxDefaultPosition
                           ? ClientToScreen(wxPoint(kKeyboardMenuOffset, kKeyboardMenuOffset))
                           : wxGetMousePosition();
    const std::unique_ptr<wxMenu> menu = ui::MakePopupMenu(res::kProcessMenu);
    PopupMenu(menu.get(), ScreenToClient(at));
}

void CTarnelDlg::OnListDoubleClick(wxDataViewEvent& event) {
    OnViewVirtualMemory(event);
}

void CTarnelDlg::OnViewVirtualMemory(wxCommandEvent&) {
    const std::optional<ListedProcess> process = selectedProcess(*processList_);
    if (!process) {
        return;
    }
    // Its dump buffers are large for a stack.
    const auto inspector = std::make_unique<CProcVirMem>(platform_);
    inspector->SetProcess(process->pid, process->name.utf8_string(), process->created);
    inspector->ShowModal();
}

void CTarnelDlg::OnExitProcess(wxCommandEvent&) {
    const std::optional<ListedProcess> process = selectedProcess(*processList_);
    if (!process) {
        return;
    }
    if (wxMessageBox("Process( " + process->name + " ) Exit ?", "Caution",
                     wxYES_NO | wxICON_WARNING, this) != wxYES) {
        return;
    }
    // The reference pins the process it opened, and its start time must be the listed one: a
    // process that took the identifier of the listed one after it ended is not signalled. Ending
    // needs no leave to read the process, so one's own process that refuses being read (not
    // dumpable) can still be ended.
    const ProcessRef target = platform_.openProcess(process->pid, ProcessUse::End).process;
    if (target && target.startTime() == process->created && platform_.endProcess(target)) {
        processList_->OnListUpdate(processorCount_);
    } else {
        // Gone, another's, or another process under its number now: nothing was ended.
        ui::ProgramMessageBox("Exit Fail !!!", wxOK | wxICON_NONE, this);
    }
}

}  // namespace tarnel
