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
    CTarnelApp();
    ~CTarnelApp() override;

    // Starts the toolkit; without a display says so in one line and fails.
    bool Initialize(int& count, wxChar** args) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

  private:
    std::unique_ptr<Platform> platform_;
    std::string settingsPath_;
    Settings settings_;
};

}  // namespace tarnel
