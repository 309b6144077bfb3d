// The path a file dialog was confirmed with, as the file system's bytes: a Linux file name need
// not be UTF-8, and the toolkit's own text of such a path is empty.
#pragma once

#include <wx/filedlg.h>

#include <string>

namespace tarnel::ui {

std::string ChosenPath(const wxFileDialog& dialog);

}  // namespace tarnel::ui
