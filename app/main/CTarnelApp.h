// The application: start-up, the settings file, the main dialog run until it ends, the settings
// written back at the end.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

#include "app/settings/Settings.h"

namespace tarnel {

class Platform;

class CTarnelApp : public wxApp {
  public:
    // viewLog: the log `tarnel view` opens in the viewer instead of the main window; empty for
    // the main window.
    explicit CTarnelApp(std::string viewLog = {});
    ~CTarnelApp() override;

    // Starts the toolkit; without a display says so in one line and fails.
    bool Initialize(int& count, wxChar** args) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

  private:
    std::string viewLog_;
    std::unique_ptr<Platform> platform_;
    std::string settingsPath_;
    Settings settings_;
};

}  // namespace tarnel
