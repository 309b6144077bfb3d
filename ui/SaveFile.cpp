#include "ui/SaveFile.h"

#include <wx/filedlg.h>

#include "ui/ProgramMessage.h"

namespace tarnel::ui {

void SaveThroughDialog(wxWindow* parent,
                       const std::function<FileWriteResult(const std::string& path)>& write) {
    // "*" rather than "*.*": on this desktop the latter hides every file without a dot.
    wxFileDialog dialog(parent, wxFileSelectorPromptStr, "", "", "All Files (*)|*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // A save that wrote nothing is reported too: silence would read as success.
    const FileWriteResult result = write(dialog.GetPath().utf8_string());
    if (!result.ok()) {
        ProgramMessageBox(wxString::FromUTF8(result.message), wxOK | wxICON_ERROR, parent);
    }
}

}  // namespace tarnel::ui
