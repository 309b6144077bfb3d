#include "ui/EditText.h"

#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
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

// Where the entry draws its text. A hidden window's entry may not have been laid out yet; its
// room is then its size less its style's padding and border.
int textAreaWidth(GtkEntry* entry, int outerWidth) {
    GdkRectangle area{};
    gtk_entry_get_text_area(entry, &area);
    if (area.width > 0) {
        return area.width;
    }
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(entry));
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder padding{};
    GtkBorder border{};
    gtk_style_context_get_padding(style, state, &padding);
    gtk_style_context_get_border(style, state, &border);
    return outerWidth - padding.left - padding.right - border.left - border.right;
}
#endif

// Below this a figure is no longer read at a glance; it is not reached by any figure the program
// shows in the edits it has.
constexpr double kSmallestPointSize = 5.0;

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

void FitEditText(wxTextCtrl& edit) {
    const wxFont normal =
        edit.GetParent() != nullptr ? edit.GetParent()->GetFont() : edit.GetFont();
    int available = edit.GetClientSize().GetWidth();
#ifdef __WXGTK__
    if (GtkEntry* entry = singleLineEntry(edit)) {
        available = textAreaWidth(entry, edit.GetSize().GetWidth());
        // Most figures fit in the normal size: the entry's own layout of the new text says so
        // without measuring it again.
        int laidOut = 0;
        pango_layout_get_pixel_size(gtk_entry_get_layout(entry), &laidOut, nullptr);
        if (laidOut <= available && edit.GetFont() == normal) {
            if (edit.GetToolTip() != nullptr) {
                edit.UnsetToolTip();
            }
            return;
        }
    }
#endif
    const wxString text = edit.GetValue();
    const auto sized = [&](double points) {
        wxFont font(normal);
        font.SetFractionalPointSize(points);
        return font;
    };
    const auto widthAt = [&](double points) {
        int width = 0;
        const wxFont font = sized(points);
        edit.GetTextExtent(text, &width, nullptr, nullptr, nullptr, &font);
        return width;
    };
    const double normalSize = normal.GetFractionalPointSize();
    const double shownSize = std::min(edit.GetFont().GetFractionalPointSize(), normalSize);
    double size = normalSize;
    if (available > 0 && !text.empty() && widthAt(normalSize) > available) {
        // A figure that keeps growing keeps the smaller size it has while that fits: each new
        // size styles and lays the entry out anew.
        size = shownSize;
        // Width grows with the size about in proportion; the estimate is then checked.
        for (int width = widthAt(size); width > available && size > kSmallestPointSize;
             width = widthAt(size)) {
            const double estimate = std::floor(size * available / width * 4.0) / 4.0;
            size = std::max(kSmallestPointSize, std::min(estimate, size - 0.25));
        }
    }
    const bool shrunk = size < normalSize;
    if (edit.GetFont().GetFractionalPointSize() != size) {
        edit.SetFont(sized(size));
    }
    if (shrunk) {
        edit.SetToolTip(text);
    } else if (edit.GetToolTip() != nullptr) {
        edit.UnsetToolTip();
    }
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
