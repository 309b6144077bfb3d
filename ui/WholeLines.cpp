/*
 * Under GTK, stops labels and multi-line edits from wrapping. KeepOnOneLine turns wrapping off and
 * hooks the label's notify::label signal, so each new text is shrunk with a Pango scale attribute
 * until its layout fits the label's client width. KeepLinesWhole turns off the text view's
 * wrapping and lets its scrolled window scroll sideways. On other platforms both functions do
 * nothing.
 */
#include "ui/WholeLines.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {

#ifdef __WXGTK__

namespace {

int layoutWidth(GtkLabel* label) {
    int width = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(label), &width, nullptr);
    return width;
}

void fitText(GtkLabel* label, const wxStaticText& shown) {
    // Old attributes are cleared so that each fit measures at the font's own size, and a text that
    // now fits gets no scale.
    gtk_label_set_attributes(label, nullptr);
    // A label not yet given a width has a room of 0 or less, and its text is then left at full
    // size.
    const int room = shown.GetClientSize().x;
    double scale = 1.0;
    // Glyphs are placed on whole pixels, so a size in proportion to the room may still be a pixel
    // too wide: each try shrinks by what remains.
    for (int width = layoutWidth(label); width > room && room > 0; width = layoutWidth(label)) {
        // A layout 220 pixels wide in a room of 200 gives 200/220 × 0.99 ≈ 0.9; the loop then
        // measures again.
        scale *= static_cast<double>(room) / width * 0.99;
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_scale_new(scale));
        gtk_label_set_attributes(label, attributes);
        pango_attr_list_unref(attributes);
    }
}

void onLabelChanged(GtkLabel* label, GParamSpec*, gpointer shown) {
    fitText(label, *static_cast<wxStaticText*>(shown));
}

}  // namespace

void KeepOnOneLine(wxStaticText& label) {
    auto* native = GTK_LABEL(label.GetHandle());
    gtk_label_set_line_wrap(native, FALSE);
    // The handler reaches the wx label through this pointer on each change of text.
    g_signal_connect(native, "notify::label", G_CALLBACK(onLabelChanged), &label);
    // The text already set is fitted now, because the signal fires only on later changes.
    fitText(native, label);
}

void KeepLinesWhole(wxTextCtrl& edit) {
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(edit.GetConnectWidget()), GTK_WRAP_NONE);
    auto* scrolled = GTK_SCROLLED_WINDOW(edit.GetHandle());
    GtkPolicyType vertical = GTK_POLICY_AUTOMATIC;
    // The vertical policy is read and kept; only the horizontal one is changed.
    gtk_scrolled_window_get_policy(scrolled, nullptr, &vertical);
    gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_AUTOMATIC, vertical);
}

#else

void KeepOnOneLine(wxStaticText&) {}
void KeepLinesWhole(wxTextCtrl&) {}

#endif

}  // namespace tarnel::ui
