#include "viewer/Accessible.h"

#include <gtk/gtk.h>
#include <wx/dataview.h>

#include <string>

namespace tarnel::viewer {

void SetAccessibleName(wxWindow& window, std::string_view name) {
    // A list's own widget is the tree inside its scrolled frame: that is what the reader meets.
    GtkWidget* widget = window.GetHandle();
    if (auto* list = dynamic_cast<wxDataViewCtrl*>(&window)) {
        widget = GTK_WIDGET(list->GtkGetTreeView());
    } else if (GTK_IS_SCROLLED_WINDOW(widget)) {
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget))) {
            widget = child;
        }
    }
    if (widget != nullptr) {
        atk_object_set_name(gtk_widget_get_accessible(widget), std::string(name).c_str());
    }
}

}  // namespace tarnel::viewer
