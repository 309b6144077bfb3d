// The file dialogs: the path one was confirmed with, and saving a file the user names.
#pragma once

#include <wx/filedlg.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "platform/files/OutputFile.h"

namespace tarnel::ui {

std::string ChosenPath(const wxFileDialog& dialog);

// Saving a file the user names: the save dialog (replacing a file asks first), the write, and a
// message naming the file when the write fails.
void SaveThroughDialog(wxWindow* parent,
                       const std::function<FileWriteResult(const std::string& path)>& write);

}  // namespace tarnel::ui
