/*
 * Ties the settings text format to the disk. The path comes from XDG_CONFIG_HOME or the home
 * folder, and saving rewrites the file's current text with formatSettings before replaceFile
 * writes it.
 */
#include "app/settings/SettingsFile.h"

#include <cstdlib>

#include "platform/files/SmallFile.h"

namespace tarnel {

std::string prepareSettingsPath() {
    const std::string home = homeFolder();
    std::string path = settingsPath(std::getenv("XDG_CONFIG_HOME"), home.c_str());
    if (!path.empty()) {
        createFoldersTo(path);
    }
    return path;
}

Settings loadSettings(const std::string& path) {
    std::string text;
    // Any result other than Read gives the defaults.
    return readSmallFile(path, text) == SmallFileRead::Read ? parseSettings(text) : Settings{};
}

bool saveSettings(const std::string& path, const Settings& settings) {
    std::string text;
    if (path.empty() || readSmallFile(path, text) == SmallFileRead::Unusable) {
        return false;  // an unreadable file is not ours to overwrite unseen
    }
    return replaceFile(path, formatSettings(text, settings));
}

}  // namespace tarnel
