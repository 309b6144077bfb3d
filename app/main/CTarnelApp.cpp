#include "app/main/CTarnelApp.h"

#include <wx/log.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "app/main/CTarnelDlg.h"
#include "app/settings/SettingsFile.h"
#include "platform/linux/LinuxPlatform.h"
#include "ui/Toolkit.h"
#include "viewer/FileLog.h"
#include "viewer/ViewerFrame.h"

namespace tarnel {

CTarnelApp::CTarnelApp(std::string viewLog) : viewLog_(std::move(viewLog)) {
    ui::PreferX11Backend();
    ui::LeaveOpenGLUnloaded();
    ui::UseCharacterLocaleOnly();
}

CTarnelApp::~CTarnelApp() = default;

bool CTarnelApp::Initialize(int& count, wxChar** args) {
    {
        // The toolkit's own complaint names a variable; ours says what works without a display.
        wxLogNull quiet;
        if (wxApp::Initialize(count, args)) {
            return true;
        }
    }
    std::fputs(
        "tarnel: the window needs a display (none could be opened); "
        "`tarnel record` works without one\n",
        stderr);
    return false;
}

bool CTarnelApp::OnInit() {
    ui::InstallCompactStyle();
    ui::SurviveVanishedWindows();
    ui::SendIdleAndUpdateUIOnlyWhereAsked();
    if (!viewLog_.empty()) {
        // The viewer alone: it runs until its window closes, and the settings are the main
        // window's, neither read nor written.
        auto* viewer =
            new viewer::ViewerFrame(nullptr, std::make_unique<viewer::FileLog>(viewLog_));
        SetTopWindow(viewer);
        viewer->Show();
        return true;
    }
    platform_ = std::make_unique<LinuxPlatform>();
    settingsPath_ = prepareSettingsPath();
    if (!settingsPath_.empty()) {
        settings_ = loadSettings(settingsPath_);
    }
    return true;
}

// The dialog is destroyed before OnExit, which writes the window rectangle that its destruction
// stores; a deferred Destroy() would run only after the settings were written.
int CTarnelApp::OnRun() {
    if (!viewLog_.empty()) {
        return wxApp::OnRun();
    }
    CTarnelDlg dialog(*platform_, settings_);
    SetTopWindow(&dialog);
    dialog.Run();
    return 0;
}

int CTarnelApp::OnExit() {
    if (!settingsPath_.empty()) {
        saveSettings(settingsPath_, settings_);
    }
    return wxApp::OnExit();
}

}  // namespace tarnel
