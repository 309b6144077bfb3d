/*
 * Ties the three controls to the choice of what a watch follows. A radio click passes a WatchMode
 * to `setMode_`, and "Select" fills the edit from a file dialog. The constructor checks "Process"
 * and calls OnModeProcess itself, so `setMode_` receives the starting mode before any click.
 * `chosenPath_` keeps the chosen path's bytes and `chosenText_` the text shown for them. The bytes
 * are used only while the edit shows exactly that text, so a path that is not valid UTF-8 comes
 * back intact.
 */
#include "app/processlist/TargetSelection.h"

#include <wx/filedlg.h>

#include <utility>

#include "platform/ShownText.h"
#include "ui/FileDialog.h"

namespace tarnel {

TargetSelection::TargetSelection(wxRadioButton& fileRadio, wxRadioButton& processRadio,
                                 wxButton& selectButton, wxTextCtrl& pathEdit,
                                 std::function<void(WatchMode)> setMode)
    : fileRadio_(fileRadio),
      processRadio_(processRadio),
      selectButton_(selectButton),
      pathEdit_(pathEdit),
      setMode_(std::move(setMode)) {
    processRadio_.SetValue(true);
    OnModeProcess();
    fileRadio_.Bind(wxEVT_RADIOBUTTON, &TargetSelection::onFileRadio, this);
    processRadio_.Bind(wxEVT_RADIOBUTTON, &TargetSelection::onProcessRadio, this);
    selectButton_.Bind(wxEVT_BUTTON, &TargetSelection::onSelect, this);
}

TargetSelection::~TargetSelection() {
    fileRadio_.Unbind(wxEVT_RADIOBUTTON, &TargetSelection::onFileRadio, this);
    processRadio_.Unbind(wxEVT_RADIOBUTTON, &TargetSelection::onProcessRadio, this);
    selectButton_.Unbind(wxEVT_BUTTON, &TargetSelection::onSelect, this);
}

void TargetSelection::OnModeFile() {
    setMode_(WatchMode::File);
}

void TargetSelection::OnModeProcess() {
    setMode_(WatchMode::Process);
}

void TargetSelection::OnSelectFile() {
    // Any file may be an executable here, so the filter shows every file, and the file need not
    // exist; no parent of its own, so the toolkit puts it over the active window.
    wxFileDialog dialog(nullptr, "Open", wxEmptyString, wxEmptyString, "All Files (*)|*",
                        wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    std::string path = ui::ChosenPath(dialog);
    // An empty path leaves the edit and the stored choice as they were.
    if (path.empty()) {
        return;
    }
    const std::string text = shownText(path);
    chosenText_ = wxString::FromUTF8(text.data(), text.size());
    chosenPath_ = std::move(path);
    pathEdit_.SetValue(chosenText_);
}

std::string TargetSelection::pathBytes() const {
    const wxString text = pathEdit_.GetValue();
    // If the user picks a file and then types one character, the typed text is returned as UTF-8.
    // Putting back the shown text exactly brings back the chosen bytes. While nothing has been
    // chosen, the text is always used.
    return !chosenText_.empty() && text == chosenText_ ? chosenPath_ : text.utf8_string();
}

void TargetSelection::onFileRadio(wxCommandEvent&) {
    OnModeFile();
}

void TargetSelection::onProcessRadio(wxCommandEvent&) {
    OnModeProcess();
}

void TargetSelection::onSelect(wxCommandEvent&) {
    OnSelectFile();
}

}  // namespace tarnel
