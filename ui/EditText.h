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

// Makes the figure in the edit read whole, from its first digit: a figure wider than the edit is
// drawn in a smaller size of the edit's font, down to what still fits (a tail or a head of a
// number reads as another number), and the tooltip then holds it too. A figure that fits takes
// the normal size back. The text itself, and so what a screen reader reads, is always the whole
// figure.
void FitEditText(wxTextCtrl& edit);

// Shows the end of the edit's text, as moving the insertion point to the end does. A single-line
// GTK entry lays its text out again at every move, so the point moves only where that changes
// what is seen: the text is wider than the edit, or the edit has the focus and so its caret.
void ShowEditTextEnd(wxTextCtrl& edit);

}  // namespace tarnel::ui
