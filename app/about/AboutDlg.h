// The About box: dialog 100, "Version Information".
#pragma once

#include "ui/TemplateDialog.h"

namespace tarnel {

class CAboutDlg : public ui::TemplateDialog {
  public:
    explicit CAboutDlg(wxWindow* parent);
};

}  // namespace tarnel
