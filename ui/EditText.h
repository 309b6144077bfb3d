// Texts that the program writes into its edits many times a second.
#pragma once

#include <string_view>

class wxTextCtrl;

namespace tarnel::ui {

// Puts text (UTF-8) into the edit as wxTextCtrl::ChangeValue does, without a text event and with
// the insertion point at the start, but in one change of a single-line GTK entry instead of a
// removal and an insertion, each of which the entry lays out and announces. An equal text is
// left alone.
void ReplaceEditText(wxTextCtrl& edit, std::string_view text);

// Shows the end of the edit's text, as moving the insertion point to the end does. A single-line
// GTK entry lays its text out again at every move, so the point moves only where that changes
// what is seen: the text is wider than the edit, or the edit has the focus and so its caret.
void ShowEditTextEnd(wxTextCtrl& edit);

}  // namespace tarnel::ui
