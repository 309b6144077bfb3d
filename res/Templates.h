// The shapes of the resource data: dialog templates, menus, strings and icon designs.
#pragma once

#include <cstdint>
#include <span>

#include "res/Rgb.h"

namespace tarnel::res {

enum class ControlKind : std::uint8_t {
    PushButton,
    DefPushButton,
    AutoCheckBox,
    AutoRadioButton,
    GroupBox,
    Text,         // static text
    BlackRect,    // static black rectangle
    EtchedFrame,  // static etched frame
    Icon,         // static icon; its picture is the control's `image`
    Edit,
    ListView,
    ListBox,
    DropDownCombo,  // its height is the height of its open list
    UpDown,
};

// Control styles, after the resource compiler's: a set of these bits.
namespace style {
inline constexpr std::uint32_t kLeft = 0;  // text alignment when neither of the next two
inline constexpr std::uint32_t kCenter = 1u << 0;
inline constexpr std::uint32_t kRight = 1u << 1;
inline constexpr std::uint32_t kGroup = 1u << 2;  // starts a group (radio buttons, tab moves)
inline constexpr std::uint32_t kTabStop = 1u << 3;
inline constexpr std::uint32_t kEdge = 1u << 4;  // static edge
inline constexpr std::uint32_t kVScroll = 1u << 5;
inline constexpr std::uint32_t kHScroll = 1u << 6;
// Edits.
inline constexpr std::uint32_t kAutoHScroll = 1u << 7;
inline constexpr std::uint32_t kAutoVScroll = 1u << 8;
inline constexpr std::uint32_t kMultiLine = 1u << 9;
inline constexpr std::uint32_t kReadOnly = 1u << 10;
inline constexpr std::uint32_t kNoHideSel = 1u << 11;
// List views.
inline constexpr std::uint32_t kReport = 1u << 12;
inline constexpr std::uint32_t kSingleSel = 1u << 13;
inline constexpr std::uint32_t kShowSelAlways = 1u << 14;
inline constexpr std::uint32_t kAlignLeft = 1u << 25;  // icons arranged from the left
// The owner keeps the rows and the list asks it for the rows it draws (list boxes as well).
inline constexpr std::uint32_t kOwnerData = 1u << 26;
inline constexpr std::uint32_t kGridLines = 1u << 27;  // lines between rows and columns
// List boxes.
inline constexpr std::uint32_t kNotify = 1u << 15;
inline constexpr std::uint32_t kSorted = 1u << 16;
inline constexpr std::uint32_t kNoIntegralHeight = 1u << 17;
// Static texts.
inline constexpr std::uint32_t kNoWordWrap = 1u << 18;
inline constexpr std::uint32_t kCenterVertical = 1u << 19;
// Up-downs: the buddy is the control before it in the template.
inline constexpr std::uint32_t kAutoBuddy = 1u << 20;
inline constexpr std::uint32_t kSetBuddyInt = 1u << 21;
inline constexpr std::uint32_t kAlignBuddyRight = 1u << 22;
inline constexpr std::uint32_t kArrowKeys = 1u << 23;
inline constexpr std::uint32_t kNoThousands = 1u << 24;
}  // namespace style

namespace dialogStyle {
inline constexpr std::uint32_t kCaption = 1u << 0;
inline constexpr std::uint32_t kSysMenu = 1u << 1;
inline constexpr std::uint32_t kMinimizeBox = 1u << 2;
inline constexpr std::uint32_t kModalFrame = 1u << 3;
}  // namespace dialogStyle

// Position and size in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x;
    int y;
    int cx;
    int cy;
    std::uint32_t styles = 0;
    int image = 0;
};

struct DialogTemplate {
    int id;
    const char* caption;
    // The face the dialog was laid out in; the system's dialog face stands in for it, as that
    // face is seldom installed and the layout's units follow the font actually used.
    const char* fontFace;
    int pointSize;
    int cx;  // client size in dialog units
    int cy;
    std::uint32_t styles;
    std::span<const ControlTemplate> controls;
};

// A command of 0 is a separator.
struct MenuItemTemplate {
    int command;
    const char* text;
};

struct PopupTemplate {
    const char* text;
    std::span<const MenuItemTemplate> items;
};

struct MenuTemplate {
    int id;
    std::span<const PopupTemplate> popups;
};

struct StringTemplate {
    int id;
    const char* text;
};

using tarnel::Rgb;

// Pixel rectangle, both ends included.
struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct ColouredRect {
    PixelRect rect;
    Rgb colour;
};

}  // namespace tarnel::res
