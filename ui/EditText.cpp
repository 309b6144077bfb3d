#include "ui/EditText.h"

#include <wx/textctrl.h>

#include <string>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {

void ReplaceEditText(wxTextCtrl& edit, std::string_view text) {
#ifdef __WXGTK__
    GtkWidget* widget = edit.GetHandle();
    if (!edit.IsMultiLine() && widget != nullptr && GTK_IS_ENTRY(widget)) {
        GtkEntry* entry = GTK_ENTRY(widget);
        const std::string wanted(text);
        // An equal text changes nothing and so sends no signal, which would leave the ignore
        // armed for the user's next change.
        if (wanted != gtk_entry_get_text(entry)) {
            edit.IgnoreNextTextUpdate();
            gtk_entry_set_text(entry, wanted.c_str());
        }
        return;
    }
#endif
    edit.ChangeValue(wxString::FromUTF8(text.data(), text.size()));
}

}  // namespace tarnel::ui
