// The main dialog as the watch's owner: what it reads at Start, and how it shows what Start, Stop
// and the timer's tick did in its controls, its timer, message boxes and graph.
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "app/main/CTarnelDlg.h"
#include "app/main/WatchFieldControls.h"
#include "app/processlist/ProcessListView.h"
#include "app/processlist/TargetSelection.h"
#include "controls/CMonGraph.h"
#include "engine/watch/CycleSetting.h"
#include "engine/watch/WatchTexts.h"
#include "platform/ShownText.h"
#include "res/Resource.h"
#include "ui/EditText.h"
#include "ui/ProgramMessage.h"

namespace tarnel {
namespace {

const char* refusalText(StartRefusal refusal) {
    switch (refusal) {
        case StartRefusal::PathTooLong:
            return "File Path Too Long.";
        case StartRefusal::ProcessNotSelected:
            return "Process Not Selected.";
        case StartRefusal::FileNotFound:
            return "File Not Found.";
    }
    return "";
}

}  // namespace

void CTarnelDlg::OnStartStop(wxCommandEvent&) {
    if (watch_.state().running) {
        StopWatch();
    } else {
        StartWatch();
    }
}

void CTarnelDlg::StartWatch() {
    // A running watch keeps the mode it started with.
    watch_.setTree(ControlAs<wxCheckBox>(res::IDC_TREE)->GetValue());
    const WatchStart started = watch_.start();
    if (started.refused) {
        ui::ProgramMessageBox(wxString::FromUTF8(refusalText(*started.refused)), wxOK, this);
        return;
    }
    watchTimer_.Start(static_cast<int>(started.timerMs));
    for (std::size_t f = 0; f < kWatchFieldCount; ++f) {
        ShowWatchText(static_cast<WatchField>(f), "");
    }
    ShowWatchRunning(true);
    if (started.scale) {
        graph_->SetMax(started.scale->top);
        SetControlText(res::IDC_GRAPH_SCALE, started.scale->text.view());
    }
    graph_->Clear();
    graph_->Redraw(0, false);
}

void CTarnelDlg::StopWatch() {
    watch_.stop();
    ShowWatchRunning(false);
    watchTimer_.Stop();
}

void CTarnelDlg::OnWatchTick() {
    const WatchTick ticked = watch_.tick();
    if (ticked.timerMs) {
        watchTimer_.Start(static_cast<int>(*ticked.timerMs));
    }
    if (ticked.event == TickEvent::None || ticked.event == TickEvent::Searching) {
        return;
    }
    ShowWatchText(WatchField::Pid, pidText(ticked.processId).view());
    if (ticked.event == TickEvent::Ended) {
        ShowWatchRunning(false);
        watchTimer_.Stop();
    } else if (ticked.event == TickEvent::Record) {
        ShowWatchRecord(ticked);
    }
}

// The Start/Stop caption, and the controls that change only between watches.
void CTarnelDlg::ShowWatchRunning(bool running) {
    SetControlText(res::IDC_START, running ? "Stop" : "Start");
    Control(res::IDC_SAVE)->Enable(!running);
    // The spin control holds both the cycle's edit and its up-down arrows.
    Control(res::IDC_CYCLE)->Enable(!running);
}

void CTarnelDlg::ShowWatchRecord(const WatchTick& ticked) {
    ShowWatchText(WatchField::ModulePath, shownText(watch_.target().module.path.data()));
    ShowWatchText(WatchField::Elapsed, elapsedText(ticked.elapsedSeconds).view());
    const SampleRecord& record = history_.records()[static_cast<std::size_t>(ticked.newest)];
    for (const FieldText& t : processValueTexts(record)) {
        ShowWatchText(t.field, t.text.view());
    }
    const AppendResult& appended = ticked.appended;
    if (appended.ceilingRaised) {
        graph_->SetMax(appended.ceiling);
        graph_->Redraw(appended.redrawNewest, appended.redrawWrapped);
    }
    if (!appended.scaleText.empty()) {
        SetControlText(res::IDC_GRAPH_SCALE, appended.scaleText.view());
    }
    graph_->AddPoint(ticked.newest, ticked.wrapped);
}

void CTarnelDlg::ShowWatchText(WatchField field, std::string_view text) {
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
