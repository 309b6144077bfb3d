// The choice of what a watch follows: radios 1001 "File" and 1002 "Process" record the mode, and
// button 1007 "Select" fills edit 1000 with a path chosen in a file dialog.
#pragma once

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "engine/watch/Watch.h"

namespace tarnel {

class TargetSelection {
  public:
    // Checks "Process", the mode at start-up, and handles the three controls' clicks itself; the
    // controls must outlive this object. setMode receives the mode each radio click records.
    TargetSelection(wxRadioButton& fileRadio, wxRadioButton& processRadio, wxButton& selectButton,
                    wxTextCtrl& pathEdit, std::function<void(WatchMode)> setMode);
    ~TargetSelection();
    TargetSelection(const TargetSelection&) = delete;
    TargetSelection& operator=(const TargetSelection&) = delete;

    void OnModeFile();
    void OnModeProcess();
    // A confirmed, non-empty path replaces the edit's text, shown as names are shown (a byte that
    // is no UTF-8 as its escape); the mode stays as it is.
    void OnSelectFile();

    // The path in the edit as bytes: the file chosen with "Select" while the edit still shows it,
    // else the text as typed, in UTF-8.
    std::string pathBytes() const;

  private:
    void onFileRadio(wxCommandEvent&);
    void onProcessRadio(wxCommandEvent&);
    void onSelect(wxCommandEvent&);

    wxRadioButton& fileRadio_;
    wxRadioButton& processRadio_;
    wxButton& selectButton_;
    wxTextCtrl& pathEdit_;
    std::function<void(WatchMode)> setMode_;
    // The last chosen path and the text the edit shows for it.
    std::string chosenPath_;
    wxString chosenText_;
};

}  // namespace tarnel
