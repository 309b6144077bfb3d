#include "ui/ProgramMessage.h"

#include <wx/msgdlg.h>

#include "res/Dialogs.h"

namespace tarnel::ui {

int ProgramMessageBox(const wxString& text, long style, wxWindow* parent) {
    // Not the toolkit's application name: that is the executable's file name, in lower case.
    return wxMessageBox(text, wxString::FromUTF8(res::kMainDialog.caption), style, parent);
}

}  // namespace tarnel::ui
