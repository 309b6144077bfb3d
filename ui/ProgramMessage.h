// The program's own message boxes, titled as its main window is.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

namespace tarnel::ui {

int ProgramMessageBox(const wxString& text, long style, wxWindow* parent);

}  // namespace tarnel::ui
