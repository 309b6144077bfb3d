#include "ui/EditText.h"

#include <wx/textctrl.h>

#include <string>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {
namespace {

#ifdef __WXGTK__
GtkEntry* singleLineEntry(wxTextCtrl& edit) {
    GtkWidget* widget = edit.GetHandle();
    return !edit.IsMultiLine() && widget != nullptr && GTK_IS_ENTRY(widget) ? GTK_ENTRY(widget)
                                                                            : nullptr;
}
#endif

}  // namespace

void ReplaceEditText(wxTextCtrl& edit, std::string_view text) {
#ifdef __WXGTK__
    if (GtkEntry* entry = singleLineEntry(edit)) {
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

void ShowEditTextEnd(wxTextCtrl& edit) {
#ifdef __WXGTK__
    GtkEntry* entry = singleLineEntry(edit);
    if (entry != nullptr && !gtk_widget_is_focus(GTK_WIDGET(entry))) {
        // The entry keeps the layout it made for the text; a text that fits stands where the
        // entry's alignment puts it, wherever the point is.
        int textWidth = 0;
        pango_layout_get_pixel_size(gtk_entry_get_layout(entry), &textWidth, nullptr);
        GdkRectangle area{};
        gtk_entry_get_text_area(entry, &area);
        if (textWidth <= area.width) {
            return;
        }
    }
#endif
    edit.SetInsertionPointEnd();
}

}  // namespace tarnel::ui
