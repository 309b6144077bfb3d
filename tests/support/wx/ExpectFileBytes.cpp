#include "tests/support/wx/ExpectFileBytes.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/utils.h>

namespace tarnel::test {
namespace {

std::string chosen(wxFileDialog* dialog) {
    gchar* bytes = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog->GetHandle()));
    std::string path = bytes != nullptr ? bytes : "";
    g_free(bytes);
    return path;
}

}  // namespace

int ExpectFileBytes::OnInvoked(wxFileDialog* dialog) const {
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog->GetHandle()), path_.c_str());
    // The chooser applies a file name late, once it has read the folder.
    for (int i = 0; i < 400 && chosen(dialog) != path_; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    EXPECT_EQ(chosen(dialog), path_);
    return answer_;
}

}  // namespace tarnel::test
