/*
 * Builds the About dialog from its resource template and centres it on its parent.
 */
#include "app/about/AboutDlg.h"

#include "res/Dialogs.h"

namespace tarnel {

CAboutDlg::CAboutDlg(wxWindow* parent) : ui::TemplateDialog(parent, res::kAboutDialog) {
    CentreOnParent();
}

}  // namespace tarnel
