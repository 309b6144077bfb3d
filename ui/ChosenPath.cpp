#include "ui/ChosenPath.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {

std::string ChosenPath(const wxFileDialog& dialog) {
#ifdef __WXGTK__
    // The chooser holds the bytes; wx drops a path that is not UTF-8 when it makes its text.
    gchar* bytes = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.GetHandle()));
    std::string path = bytes != nullptr ? bytes : "";
    g_free(bytes);
    return path;
#else
    return std::string(dialog.GetPath().fn_str());
#endif
}

}  // namespace tarnel::ui
