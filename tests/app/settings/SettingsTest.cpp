/*
 * Checks the settings file's three functions against tables of cases. settingsPath picks the
 * file's location from the two environment values. parseSettings reads the Window section and
 * keeps defaults for anything it cannot use. formatSettings writes the six Window keys with CRLF
 * endings into an existing text. The format tests feed their output back through parseSettings, so
 * both sides must keep agreeing on key names and on how sections match.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/settings/Settings.h"

namespace tarnel {
namespace {

// An absolute XDG_CONFIG_HOME is used with its trailing slash dropped. An unset, empty or relative
// one falls back to HOME plus .config. With no usable HOME either, the path is empty rather than
// relative. The "/" row shows the root trimming to nothing before the suffix is added.
TEST(SettingsPath, FollowsTheConfigurationFolderRule) {
    const struct {
        const char* xdgConfigHome;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/Orvane/Tarnel/Tarnel.ini"},
        {"/x/cfg/", "/home/u", "/x/cfg/Orvane/Tarnel/Tarnel.ini"},
        {nullptr, "/home/u", "/home/u/.config/Orvane/Tarnel/Tarnel.ini"},
        {"", "/home/u", "/home/u/.config/Orvane/Tarnel/Tarnel.ini"},
        {"relative/cfg", "/home/u", "/home/u/.config/Orvane/Tarnel/Tarnel.ini"},
        {"/", nullptr, "/Orvane/Tarnel/Tarnel.ini"},
        {nullptr, nullptr, ""},
        {"relative", "", ""},
    };
    for (const auto& c : cases) {
        // nullptr stands for an unset variable, and the message prints it as (unset) because
        // streaming a null char pointer is undefined.
        EXPECT_EQ(settingsPath(c.xdgConfigHome, c.home), c.path)
            << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << " "
            << (c.home ? c.home : "(unset)");
    }
}

// The empty text shows the defaults: posX 0, posY 0, trayIcon 1, tree 0. Names match without
// regard to case or surrounding spaces. Values must be unsigned decimal digits, positions in
// 0..32767 and the flags in 0..1. Only the first key of each name in the first [Window] section
// counts.
TEST(ParseSettings, ReadsSectionWindowAndKeepsDefaultsForAnythingUnusable) {
    // The text holds a NUL, so the row builds its string with an explicit length, where minus one
    // drops only the literal's terminator; the unclosed header must not open the section, so
    // POSX=3 is ignored.
    const char kBinary[] = "\0\xff[Window\n\x01POSX=3\n";
    const struct {
        std::string text;
        std::int32_t posX;
        std::int32_t posY;
        std::int32_t trayIcon;
        std::int32_t tree;
    } cases[] = {
        {"", 0, 0, 1, 0},
        // As earlier versions wrote it: without TREE.
        {"[Window]\r\nPOSX=120\r\nPOSY=45\r\nSIZEX=800\r\nSIZEY=700\r\nTRAYICON=0\r\n", 120, 45, 0,
         0},
        {"[Window]\r\nPOSX=1\r\nPOSY=2\r\nSIZEX=800\r\nSIZEY=700\r\nTRAYICON=1\r\nTREE=1\r\n", 1, 2,
         1, 1},
        {"[ window ]\nposx = 7\n  PosY=8  \nTrayIcon= 1\ntree =1 ", 7, 8, 1, 1},
        {"[Window]\nPOSX=32767\nPOSY=0", 32767, 0, 1, 0},
        // Not a decimal integer, or out of range: that key keeps its default.
        {"[Window]\nPOSX=abc\nPOSY=9", 0, 9, 1, 0},
        {"[Window]\nPOSX=12abc\nTRAYICON=0", 0, 0, 0, 0},
        {"[Window]\nPOSX=\nPOSY=+5", 0, 0, 1, 0},
        {"[Window]\nPOSX=-5\nPOSY=32768", 0, 0, 1, 0},
        {"[Window]\nPOSX=99999999999999999999999", 0, 0, 1, 0},
        {"[Window]\nTRAYICON=2\nTREE=2", 0, 0, 1, 0},
        {"[Window]\nTRAYICON=-1\nTREE=-1", 0, 0, 1, 0},
        {"[Window]\nTRAYICON=0x0\nTREE=yes", 0, 0, 1, 0},
        // Only section "Window" counts, and in it the first of a key.
        {"POSX=5\n[Other]\nPOSX=6\nTREE=1\n[Window]\nPOSY=7\n[Later]\nTRAYICON=0", 0, 7, 1, 0},
        {"[Window]\nPOSX=1\nPOSX=2\nTREE=1\nTREE=0\n[Window]\nPOSY=3", 1, 0, 1, 1},
        {"[Window]\n; POSX=4\nPOSX 5\nPOSY=6", 0, 6, 1, 0},
        {std::string(kBinary, sizeof kBinary - 1), 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const Settings s = parseSettings(c.text);
        EXPECT_EQ(s.posX, c.posX) << c.text;
        EXPECT_EQ(s.posY, c.posY) << c.text;
        EXPECT_EQ(s.trayIcon, c.trayIcon) << c.text;
        EXPECT_EQ(s.tree, c.tree) << c.text;
    }
}

// From empty input the file is the six keys in fixed order under [Window], each ending in CRLF.
// Negative positions are written as 0 while sizes are written unchanged. Any nonzero flag is
// written as 1, e.g. 7 and 9 both give 1.
TEST(FormatSettings, WritesTheSixKeysInOrderWithPositionsRaisedToZero) {
    const struct {
        Settings settings;
        const char* text;
    } cases[] = {
        {{0, 0, 820, 790, 1, 0},
         "[Window]\r\nPOSX=0\r\nPOSY=0\r\nSIZEX=820\r\nSIZEY=790\r\nTRAYICON=1\r\nTREE=0\r\n"},
        // Dragged partly off the left edge.
        {{-20, 15, 820, 790, 0, 1},
         "[Window]\r\nPOSX=0\r\nPOSY=15\r\nSIZEX=820\r\nSIZEY=790\r\nTRAYICON=0\r\nTREE=1\r\n"},
        // Closed while minimised: a far negative position.
        {{-32000, -32000, 160, 28, 1, 0},
         "[Window]\r\nPOSX=0\r\nPOSY=0\r\nSIZEX=160\r\nSIZEY=28\r\nTRAYICON=1\r\nTREE=0\r\n"},
        {{5, 6, -1, -2, 7, 9},
         "[Window]\r\nPOSX=5\r\nPOSY=6\r\nSIZEX=-1\r\nSIZEY=-2\r\nTRAYICON=1\r\nTREE=1\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatSettings("", c.settings), c.text);
    }
}

// Lines outside the section, blank lines and unknown keys stay where they are. Existing keys are
// rewritten in their own slot under upper-case names. Missing ones (POSX, SIZEX, SIZEY here) go
// after the section's last key, before its blank line. Every line ends in CRLF, including an
// ending added to B=2.
TEST(FormatSettings, KeepsEveryOtherLineAndReplacesKeysInPlace) {
    const std::string before =
        "; kept\n[Other]\nPOSX=99\n\n[window]\nTrayIcon=0\nposy=3\nExtra=x\nTree=0\n\n[Last]\nB=2";
    const std::string after = formatSettings(before, {11, 12, 300, 200, 1, 1});
    EXPECT_EQ(after,
              "; kept\r\n[Other]\r\nPOSX=99\r\n\r\n[window]\r\nTRAYICON=1\r\nPOSY=12\r\nExtra=x\r\n"
              "TREE=1\r\nPOSX=11\r\nSIZEX=300\r\nSIZEY=200\r\n\r\n[Last]\r\nB=2\r\n");
    const Settings read = parseSettings(after);
    EXPECT_EQ(read.posX, 11);
    EXPECT_EQ(read.posY, 12);
    EXPECT_EQ(read.trayIcon, 1);
    EXPECT_EQ(read.tree, 1);
}

// With no Window section, one is appended after a blank line, and the last line of the input gets
// its CRLF first.
TEST(FormatSettings, AddsTheSectionAfterOtherSections) {
    EXPECT_EQ(formatSettings("[Other]\r\nA=1", {1, 2, 3, 4, 0, 0}),
              "[Other]\r\nA=1\r\n\r\n[Window]\r\nPOSX=1\r\nPOSY=2\r\nSIZEX=3\r\nSIZEY=4\r\n"
              "TRAYICON=0\r\nTREE=0\r\n");
}

}  // namespace
}  // namespace tarnel
