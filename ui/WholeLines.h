// Texts shown on whole lines: GTK wraps a static's label and a multi-line edit's lines at the
// control's width, which breaks a figure or a column apart.
#pragma once

class wxStaticText;
class wxTextCtrl;

namespace tarnel::ui {

// Keeps `label` on one line from now on. Whenever its text changes, a text wider than the label
// is drawn in a smaller size of the label's font, just small enough to show whole.
void KeepOnOneLine(wxStaticText& label);

// The edit's lines no longer wrap: a line wider than the edit scrolls sideways instead.
void KeepLinesWhole(wxTextCtrl& edit);

}  // namespace tarnel::ui
