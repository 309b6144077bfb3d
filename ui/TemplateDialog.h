// A dialog built from its template, the way the dialog framework builds one.
#pragma once

#include <wx/dialog.h>

#include <unordered_map>

#include "res/Templates.h"

namespace tarnel::ui {

// Takes the template's caption and frame, its point size in the desktop's dialog face, and its
// controls in template order, each under its number at its rectangle converted from dialog units
// with this dialog's font. Kinds: push, check and radio buttons, group box (wxStaticBox), static
// text, icon, edit (wxTextCtrl), list view (wxListCtrl; wxDataViewCtrl when the owner keeps
// the rows), list box (wxDataViewCtrl when the owner keeps the lines), drop-down combo (wxChoice,
// its closed field in place of the open list's height), and up-down: one that takes the edit before
// it as buddy joins it as a wxSpinCtrl under the edit's number and rectangle, any other is a
// wxSpinButton. Black rectangles and etched frames are Placeholders for owner-drawn controls.
// Styles wx has no counterpart for (tab stops, notify, integral height, buddy details) stay
// data. Button 1 (IDOK) ends the dialog, as the framework's OK does.
class TemplateDialog : public wxDialog {
  public:
    TemplateDialog(wxWindow* parent, const res::DialogTemplate& dialogTemplate);

    // The control with this number; null when there is none (an up-down that joined its buddy).
    wxWindow* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const {
        return dynamic_cast<T*>(Control(id));
    }
    // Where the template places control `id`, in pixels of the client area; empty when it has
    // no such control.
    wxRect ControlRect(int id) const;
    // `control`, a new child of this dialog, takes the number, rectangle and tab place of control
    // `id` (a placeholder), which is destroyed.
    void ReplaceControl(int id, wxWindow* control);

  private:
    wxRect PixelRect(const res::ControlTemplate& control) const;
    void CreateControl(std::size_t index);

    res::DialogTemplate template_;
    // Looked up on every watch tick; searching the children each time costs more than the rest.
    std::unordered_map<int, wxWindow*> controls_;
};

}  // namespace tarnel::ui
