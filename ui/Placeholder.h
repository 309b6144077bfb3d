// Stands where a template has a black rectangle or an etched frame, until an owner-drawn control
// takes its place (TemplateDialog::ReplaceControl).
#pragma once

#include <wx/window.h>

#include "res/Templates.h"

namespace tarnel::ui {

class Placeholder : public wxWindow {
  public:
    Placeholder(wxWindow* parent, int id, const wxRect& rect, res::ControlKind kind);

    res::ControlKind Kind() const { return kind_; }

  private:
    void OnPaint(wxPaintEvent& event);

    res::ControlKind kind_;
};

}  // namespace tarnel::ui
