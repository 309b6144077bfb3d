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

}  // namespace tarnel::ui
