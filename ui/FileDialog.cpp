#include "ui/FileDialog.h"

#include <wx/filedlg.h>

#include "ui/ProgramMessage.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {

std::string ChosenPath(const wxFileDialog& dialog) {
#ifdef __WXGTK__
    // The chooser holds the bytes; wx drops a path that is not UTF-8 when it makes its text.
    gchar* bytes = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.GetHandle()));
    std::string path = bytes != nullptr ? bytes : "";
    g_free(bytes);
    return path;
#else
    return std::string(dialog.GetPath().fn_str());
#endif
}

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
