// What a list view shows whole and what it cuts, read from the toolkit's own layout of the window.
#pragma once

#include <wx/dataview.h>

namespace tarnel::test {

// The pixels by which the heading's text or sort arrow runs past the heading's button; 0 or less
// when the heading shows whole.
int headingOverflow(wxDataViewCtrl& list, unsigned column);

// The pixels by which a cell's text is wider than the room the cell gives it (the list then cuts
// it with an ellipsis); 0 or less when it shows whole.
int cellOverflow(wxDataViewCtrl& list, unsigned column, long row, const wxString& text);

}  // namespace tarnel::test
