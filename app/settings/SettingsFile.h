// The settings file on disk.
#pragma once

#include <string>

#include "app/settings/Settings.h"

namespace tarnel {

// The settings path for this user ($XDG_CONFIG_HOME, else the home folder's .config), with its
// folders created when missing; empty when the user's home is unknown.
std::string prepareSettingsPath();

// The file's settings; the defaults when it is missing, unreadable, no regular file or too large
// to be one.
Settings loadSettings(const std::string& path);

// Writes the five keys into the file, keeping the rest of it. The file is replaced whole (a
// temporary file beside it, then a rename), so a failed write leaves the old file as it was. A
// symbolic link, a FIFO or device, another user's file or one its owner made read-only is left as
// it is. False when nothing was written.
bool saveSettings(const std::string& path, const Settings& settings);

}  // namespace tarnel
