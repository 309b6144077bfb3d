// The settings file's contents: section "Window" of a Windows-style initialisation file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel {

struct Settings {
    std::int32_t posX = 0;      // "POSX", screen x of the main window
    std::int32_t posY = 0;      // "POSY"
    std::int32_t sizeX = 0;     // "SIZEX", written only
    std::int32_t sizeY = 0;     // "SIZEY", written only
    std::int32_t trayIcon = 1;  // "TRAYICON", 0 or 1
    std::int32_t tree = 0;      // "TREE", 0 or 1: a watch takes in the target's descendants
};

// Window positions the X protocol can hold: 16-bit, and never negative once written.
inline constexpr std::int32_t kMaxWindowPosition = 32767;

// The settings file below the user's configuration folder: xdgConfigHome when it is an absolute
// path, else home's ".config"; empty when neither is known.
std::string settingsPath(const char* xdgConfigHome, const char* home);

// "POSX", "POSY", "TRAYICON" and "TREE" of section "Window" (names in any case, first
// occurrence). A key that is missing, not a decimal integer or out of range keeps its default.
Settings parseSettings(std::string_view text);

// `text` with section "Window" holding the six keys set from `settings`: keys already there are
// replaced in place, missing ones are added in the order POSX, POSY, SIZEX, SIZEY, TRAYICON, TREE,
// and every other line is kept. Lines end with "\r\n".
std::string formatSettings(std::string_view text, const Settings& settings);

}  // namespace tarnel
