// The main dialog as the watch sees it: its controls by field, its timer, message boxes, graph.
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "app/main/CTarnelDlg.h"
#include "app/main/WatchFieldControls.h"
#include "app/processlist/ProcessListView.h"
#include "app/processlist/TargetSelection.h"
#include "controls/CMonGraph.h"
#include "engine/watch/CycleSetting.h"
#include "res/Resource.h"
#include "ui/EditText.h"
#include "ui/ProgramMessage.h"

namespace tarnel {

void CTarnelDlg::showText(WatchField field, std::string_view text) {
    SetControlText(watchFieldControl(field), text);
}

void CTarnelDlg::SetControlText(int controlId, std::string_view text) {
    wxWindow* control = Control(controlId);
    // A text that did not change is left alone: every change costs the toolkit a repaint.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
        setEditText(controlId, *edit, text);
        return;
    }
    const wxString value = wxString::FromUTF8(text.data(), text.size());
    if (control != nullptr && control->GetLabel() != value) {
        control->SetLabel(value);
    }
}

void CTarnelDlg::setEditText(int controlId, wxTextCtrl& edit, std::string_view text) {
    auto shown = shownTexts_.find(controlId);
    if (shown == shownTexts_.end()) {
        shown = shownTexts_.emplace(controlId, edit.GetValue().utf8_string()).first;
    }
    if (shown->second != text) {
        shown->second = text;
        ui::ReplaceEditText(edit, text);
        // A path too long for its edit shows its program's name; a figure always reads whole.
        if (controlId == res::IDC_MODULE_PATH) {
            ui::ShowEditTextEnd(edit);
        } else {
            ui::FitEditText(edit);
        }
    }
}

void CTarnelDlg::OnEditChange(wxCommandEvent& event) {
    // Typed in, or set from elsewhere: what setEditText last put there is no longer shown.
    shownTexts_.erase(event.GetId());
    event.Skip();
}

void CTarnelDlg::enableField(WatchField field, bool enabled) {
    if (wxWindow* control = Control(watchFieldControl(field))) {
        control->Enable(enabled);
    }
}

void CTarnelDlg::startTimer(std::uint32_t periodMs) {
    watchTimer_.Start(static_cast<int>(periodMs));
}

void CTarnelDlg::stopTimer() {
    watchTimer_.Stop();
}

void CTarnelDlg::messageBox(std::string_view text) {
    ui::ProgramMessageBox(wxString::FromUTF8(text.data(), text.size()), wxOK, this);
}

void CTarnelDlg::graphClear() {
    graph_->Clear();
}

void CTarnelDlg::graphSetRange(double top) {
    graph_->SetMax(top);
}

void CTarnelDlg::graphRedraw(std::int32_t newest, bool wrapped) {
    graph_->Redraw(newest, wrapped);
}

void CTarnelDlg::graphAddPoint(std::int32_t newest, bool wrapped) {
    graph_->AddPoint(newest, wrapped);
}

std::string CTarnelDlg::filePathText() {
    return targetSelection_->pathBytes();
}

std::optional<ProcessIdentity> CTarnelDlg::selectedRowProcess() {
    const long row = processList_->selectedRow();
    if (row < 0) {
        return std::nullopt;
    }
    return ProcessIdentity{processList_->rowPid(row), processList_->rowCreated(row)};
}

std::int32_t CTarnelDlg::cyclePosition() {
    auto* cycle = ControlAs<wxSpinCtrl>(res::IDC_CYCLE);
    const std::int32_t settled =
        settleCycleText(cycle->GetTextValue().utf8_string(), cycle->GetValue());
    cycle->SetValue(settled);
    return settled;
}

}  // namespace tarnel
