// Dialog templates: 100 (About), 102 (main dialog) and 134 (inspector). Positions and sizes in
// dialog units.
#pragma once

#include "res/Resource.h"
#include "res/Templates.h"
#include "res/Version.h"

namespace tarnel::res {

namespace detail {
using K = ControlKind;
// Centred edits that scroll sideways when the text outgrows them; most readouts of the main dialog
// and the inspector's entry limit use this style.
inline constexpr std::uint32_t kCentredEdit = style::kCenter | style::kAutoHScroll;
// kLeft is 0, so this amounts to kAutoHScroll alone; the file path and module path edits use it.
inline constexpr std::uint32_t kLeftEdit = style::kLeft | style::kAutoHScroll;
// Right-aligned edits, used for the disk read and write rates that sit just left of their lamps.
inline constexpr std::uint32_t kRightEdit = style::kRight | style::kAutoHScroll;
// kAutoBuddy pairs an up-down with the control before it in the template, so each up-down row must
// directly follow its edit: IDC_CYCLE before IDC_CYCLE_SPIN, IDC_ENTRY_LIMIT before
// IDC_ENTRY_LIMIT_SPIN. Moving either row would pair the spin with another control.
inline constexpr std::uint32_t kBuddyUpDown = style::kAutoBuddy | style::kSetBuddyInt |
                                              style::kNoThousands | style::kAlignBuddyRight |
                                              style::kArrowKeys;
}  // namespace detail

// The icon row draws IDR_MAINFRAME through its `image` field and spans x 10 to 31, left of the
// texts at x 40. OK is the default push button with IDOK, and at 173 + 50 = 223 it ends inside the
// dialog's 230 units.
inline constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC, detail::K::Icon, "", 10, 10, 21, 20, 0, IDR_MAINFRAME},
    {IDC_STATIC, detail::K::Text, kAboutVersionText, 40, 10, 180, 10},
    {IDC_STATIC, detail::K::Text, "A process and machine-load monitor for Linux", 40, 24, 180, 10},
    {IDOK, detail::K::DefPushButton, "OK", 173, 40, 50, 14, style::kGroup | style::kTabStop},
};

// Fields follow DialogTemplate's order: id, caption, font face, point size, width 230, height 61,
// styles and controls. Unlike the main dialog it has a modal frame and no minimize box.
inline constexpr DialogTemplate kAboutDialog{
    IDD_ABOUTBOX,
    "Version Information",
    "ＭＳ Ｐゴシック",
    9,
    230,
    61,
    dialogStyle::kCaption | dialogStyle::kSysMenu | dialogStyle::kModalFrame,
    kAboutControls,
};

// Controls are placed in dialog units: the target frame spans x 2 to 366, the Performance column
// 370 to 465, and the Watch group y 232 to 404, all inside the dialog's 467 x 405. IDC_STATIC
// repeats freely because those rows are never looked up. kGroup on the File radio button starts
// the group that Process joins. Each rate edit is 38 wide, so its 4-wide lamp starts where the
// edit ends: 375 + 38 = 413. The drop-down's height of 60 is its open list's height, not its
// closed height.
inline constexpr ControlTemplate kMainControls[] = {
    {IDOK, detail::K::DefPushButton, "Quit", 375, 3, 86, 16},
    {IDC_TARGET_FRAME, detail::K::GroupBox, "", 2, 0, 364, 230},
    {IDC_MODE_FILE, detail::K::AutoRadioButton, "File", 5, 9, 27, 10, style::kGroup},
    {IDC_FILE_PATH, detail::K::Edit, "", 14, 22, 309, 14, detail::kLeftEdit},
    {IDC_SELECT, detail::K::PushButton, "Select", 327, 22, 34, 14},
    {IDC_MODE_PROCESS, detail::K::AutoRadioButton, "Process", 5, 46, 39, 10},
    {IDC_LIST_UPDATE, detail::K::PushButton, "List Update", 296, 44, 65, 14},
    {IDC_PROCESS_LIST, detail::K::ListView, "", 13, 61, 348, 164,
     style::kReport | style::kSingleSel | style::kShowSelAlways | style::kOwnerData |
         style::kGridLines},
    {IDC_STATIC, detail::K::GroupBox, "Performance", 370, 20, 95, 210},
    {IDC_TRAY_ICON, detail::K::AutoCheckBox, "TrayIcon", 375, 29, 42, 10},
    {IDC_KERNEL, detail::K::AutoCheckBox, "Kernel", 420, 29, 33, 10},
    {IDC_STATIC, detail::K::Text, "CPU's", 375, 41, 42, 12, style::kCenter},
    {IDC_PROCESSOR_COUNT, detail::K::Edit, "", 375, 54, 42, 12, detail::kCentredEdit},
    {IDC_STATIC, detail::K::Text, "CPU", 418, 41, 42, 12, style::kCenter},
    {IDC_CPU_GAUGE, detail::K::BlackRect, "", 418, 54, 42, 38},
    {IDC_STATIC, detail::K::Text, "CPU Clock", 375, 67, 42, 12, style::kCenter},
    {IDC_CPU_CLOCK, detail::K::Edit, "", 375, 80, 42, 12, detail::kCentredEdit},
    {IDC_STATIC, detail::K::Text, "Disk.R [/s]", 375, 95, 42, 12, style::kCenter},
    {IDC_DISK_READ_RATE, detail::K::Edit, "", 375, 108, 38, 12, detail::kRightEdit},
    {IDC_DISK_READ_LAMP, detail::K::EtchedFrame, "", 413, 108, 4, 12},
    {IDC_STATIC, detail::K::Text, "Disk.Active", 418, 95, 42, 12, style::kCenter},
    {IDC_DISK_ACTIVE_GAUGE, detail::K::BlackRect, "", 418, 108, 42, 38},
    {IDC_STATIC, detail::K::Text, "Disk.W [/s]", 375, 121, 42, 12, style::kCenter},
    {IDC_DISK_WRITE_RATE, detail::K::Edit, "", 375, 134, 38, 12, detail::kRightEdit},
    {IDC_DISK_WRITE_LAMP, detail::K::EtchedFrame, "", 413, 134, 4, 12},
    {IDC_STATIC, detail::K::Text, "Phy.Mem", 375, 149, 42, 12, style::kCenter},
    {IDC_PHYS_MEM_GAUGE, detail::K::BlackRect, "", 375, 162, 42, 38},
    {IDC_STATIC, detail::K::Text, "Page File", 418, 149, 42, 12, style::kCenter},
    {IDC_PAGEFILE_GAUGE, detail::K::BlackRect, "", 418, 162, 42, 38},
    {IDC_STATIC, detail::K::Text, "Pages In", 375, 201, 42, 12, style::kCenter},
    {IDC_PAGES_IN_RATE, detail::K::Edit, "", 375, 214, 38, 12, detail::kCentredEdit},
    {IDC_PAGES_IN_LAMP, detail::K::EtchedFrame, "", 413, 214, 4, 12},
    {IDC_STATIC, detail::K::Text, "Pages Out", 418, 201, 42, 12, style::kCenter},
    {IDC_PAGES_OUT_RATE, detail::K::Edit, "", 418, 214, 38, 12, detail::kCentredEdit},
    {IDC_PAGES_OUT_LAMP, detail::K::EtchedFrame, "", 456, 214, 4, 12},
    {IDC_STATIC, detail::K::GroupBox, "Watch", 3, 232, 462, 172},
    {IDC_START, detail::K::PushButton, "Start", 6, 241, 48, 14},
    {IDC_TREE, detail::K::AutoCheckBox, "Include children", 60, 243, 80, 10},
    {IDC_SAVE, detail::K::PushButton, "Save", 414, 241, 46, 14},
    {IDC_STATIC, detail::K::Text, "PID", 6, 257, 48, 12, style::kCenter},
    {IDC_STATIC, detail::K::Text, "Time", 364, 257, 48, 12, style::kCenter},
    {IDC_STATIC, detail::K::Text, "Cycle [mS]", 414, 257, 46, 12, style::kCenter},
    {IDC_STATIC, detail::K::Text, " File", 56, 257, 306, 12, style::kLeft},
    {IDC_PID, detail::K::Edit, "", 6, 270, 48, 12, detail::kCentredEdit},
    {IDC_MODULE_PATH, detail::K::Edit, "", 56, 270, 306, 12, detail::kLeftEdit},
    {IDC_ELAPSED, detail::K::Edit, "", 364, 270, 48, 12, detail::kCentredEdit},
    {IDC_CYCLE, detail::K::Edit, "", 414, 270, 46, 12, detail::kCentredEdit},
    {IDC_CYCLE_SPIN, detail::K::UpDown, "", 450, 268, 9, 13, detail::kBuddyUpDown},
    {IDC_STATIC, detail::K::Text, "CPU[%] =   Kernel   +    User", 6, 286, 104, 11, style::kCenter},
    {IDC_STATIC, detail::K::Text, "Memory Usage/Peak", 113, 286, 97, 11, style::kCenter},
    {IDC_STATIC, detail::K::Text, "PageFile Usage/Peak", 212, 286, 97, 11, style::kCenter},
    {IDC_STATIC, detail::K::Text, "IO Read/Write/Other", 312, 286, 148, 11, style::kCenter},
    {IDC_CPU_TOTAL, detail::K::Edit, "", 6, 298, 34, 12, detail::kCentredEdit},
    {IDC_CPU_KERNEL, detail::K::Edit, "", 41, 298, 34, 12, detail::kCentredEdit},
    {IDC_CPU_USER, detail::K::Edit, "", 76, 298, 34, 12, detail::kCentredEdit},
    {IDC_MEM_USAGE, detail::K::Edit, "", 113, 298, 48, 12, detail::kCentredEdit},
    {IDC_MEM_PEAK, detail::K::Edit, "", 162, 298, 48, 12, detail::kCentredEdit},
    {IDC_PAGEFILE_USAGE, detail::K::Edit, "", 212, 298, 48, 12, detail::kCentredEdit},
    {IDC_PAGEFILE_PEAK, detail::K::Edit, "", 261, 298, 48, 12, detail::kCentredEdit},
    {IDC_IO_READ, detail::K::Edit, "", 312, 298, 48, 12, detail::kCentredEdit},
    {IDC_IO_WRITE, detail::K::Edit, "", 362, 298, 48, 12, detail::kCentredEdit},
    {IDC_IO_OTHER, detail::K::Edit, "", 412, 298, 48, 12, detail::kCentredEdit},
    {IDC_STATIC, detail::K::Text, "CPU Delta[S] = Kernel +   User  ", 6, 311, 104, 11,
     style::kCenter},
    {IDC_STATIC, detail::K::Text, "Memory Delta Usage/Peak", 113, 311, 97, 11, style::kCenter},
    {IDC_STATIC, detail::K::Text, "PageFile Delta Usage/Peak", 212, 311, 97, 11, style::kCenter},
    {IDC_STATIC, detail::K::Text, "IO Delta Read/Write/Other", 312, 311, 148, 11, style::kCenter},
    {IDC_CPU_TOTAL_SECONDS, detail::K::Edit, "", 6, 323, 34, 12, detail::kCentredEdit},
    {IDC_CPU_KERNEL_SECONDS, detail::K::Edit, "", 41, 323, 34, 12, detail::kCentredEdit},
    {IDC_CPU_USER_SECONDS, detail::K::Edit, "", 76, 323, 34, 12, detail::kCentredEdit},
    {IDC_MEM_DELTA_USAGE, detail::K::Edit, "", 113, 323, 48, 12, detail::kCentredEdit},
    {IDC_MEM_DELTA_PEAK, detail::K::Edit, "", 162, 323, 48, 12, detail::kCentredEdit},
    {IDC_PAGEFILE_DELTA_USAGE, detail::K::Edit, "", 212, 323, 48, 12, detail::kCentredEdit},
    {IDC_PAGEFILE_DELTA_PEAK, detail::K::Edit, "", 261, 323, 48, 12, detail::kCentredEdit},
    {IDC_IO_DELTA_READ, detail::K::Edit, "", 312, 323, 48, 12, detail::kCentredEdit},
    {IDC_IO_DELTA_WRITE, detail::K::Edit, "", 362, 323, 48, 12, detail::kCentredEdit},
    {IDC_IO_DELTA_OTHER, detail::K::Edit, "", 412, 323, 48, 12, detail::kCentredEdit},
    {IDC_GRAPH_QUANTITY, detail::K::DropDownCombo, "", 6, 339, 60, 60},
    {IDC_GRAPH, detail::K::BlackRect, "", 69, 339, 392, 60},
    {IDC_GRAPH_SCALE, detail::K::Text, "", 6, 386, 60, 12, style::kCenter},
};

// The main window is 467 x 405 units and has a minimize box; it is the only one of the three
// without a modal frame.
inline constexpr DialogTemplate kMainDialog{
    IDD_TARNEL_DIALOG,
    "Tarnel",
    "MS Shell Dlg",
    9,
    467,
    405,
    dialogStyle::kCaption | dialogStyle::kSysMenu | dialogStyle::kMinimizeBox,
    kMainControls,
};

namespace detail {
// Left-aligned static labels with an edge, each starting a group; they head the inspector's lists,
// and each sits 10 units tall right above the list it names.
inline constexpr std::uint32_t kLabel = style::kLeft | style::kGroup | style::kEdge;
// Report-mode list views whose owner supplies the rows on demand (kOwnerData), drawn with grid
// lines; the inspector's map and heap entry lists share it.
inline constexpr std::uint32_t kInspectorList = style::kReport | style::kAlignLeft |
                                                style::kTabStop | style::kEdge | style::kOwnerData |
                                                style::kGridLines;
// The style shared by the inspector's two list boxes; the module list adds a horizontal scroll bar
// and the heap identifier list adds kSorted.
inline constexpr std::uint32_t kInspectorListBox = style::kNotify | style::kNoIntegralHeight |
                                                   style::kVScroll | style::kTabStop |
                                                   style::kEdge | style::kOwnerData;
}  // namespace detail

// The inspector's numbers come from its own set in Resource.h, and some equal main-dialog numbers
// (IDC_DUMP and IDC_FILE_PATH are both 1000), so an identifier is unique only within one dialog.
// The lists stack top to bottom: map (y 17 to 157), module list (170 to 204), heap row (218 to
// 276) and dump (290 to 376). The buttons form a column at x 378. The entry-limit spin at x 362
// overlaps the right end of its edit, which runs from 326 to 368.
inline constexpr ControlTemplate kProcVirMemControls[] = {
    {IDOK, detail::K::DefPushButton, "Quit", 378, 7, 50, 14, style::kTabStop},
    {IDC_MAP, detail::K::ListView, "", 7, 17, 368, 140, detail::kInspectorList},
    {IDC_UPDATE, detail::K::PushButton, "Update", 378, 25, 50, 13, style::kTabStop},
    {IDC_DUMP, detail::K::Edit, "", 7, 290, 368, 86,
     style::kMultiLine | style::kVScroll | style::kAutoVScroll | style::kNoHideSel |
         style::kTabStop | style::kEdge},
    {IDC_MAP_SAVE, detail::K::PushButton, "Map Save", 378, 43, 50, 13, style::kTabStop},
    {IDC_STATIC, detail::K::Text, " Map", 7, 7, 368, 10, detail::kLabel},
    {IDC_DUMP_HEADER, detail::K::Text, "Dump", 7, 279, 368, 10,
     style::kLeft | style::kNoWordWrap | style::kCenterVertical | style::kGroup | style::kEdge},
    {IDC_MODULE_LIST, detail::K::ListBox, "", 7, 170, 368, 34,
     detail::kInspectorListBox | style::kHScroll},
    {IDC_STATIC, detail::K::Text, " Module List", 7, 159, 368, 10, detail::kLabel},
    {IDC_STATIC, detail::K::Text, " Heap Entry", 74, 206, 300, 10, detail::kLabel},
    {IDC_HEAP_IDS, detail::K::ListBox, "", 7, 218, 61, 58,
     detail::kInspectorListBox | style::kSorted},
    {IDC_STATIC, detail::K::Text, " Heap ID List", 7, 206, 61, 10, detail::kLabel},
    {IDC_HEAP_ENTRIES, detail::K::ListView, "", 73, 218, 245, 58, detail::kInspectorList},
    {IDC_STATIC, detail::K::GroupBox, "", 320, 214, 54, 62},
    {IDC_ENTRY_LIMIT, detail::K::Edit, "", 326, 239, 42, 12,
     detail::kCentredEdit | style::kTabStop | style::kEdge},
    {IDC_ENTRY_LIMIT_SPIN, detail::K::UpDown, "", 362, 239, 9, 12, detail::kBuddyUpDown},
    {IDC_STATIC, detail::K::Text, " Entry Limit", 326, 228, 42, 10, detail::kLabel},
};

// The inspector is 435 x 383 units with a modal frame, like the About box.
inline constexpr DialogTemplate kProcVirMemDialog{
    IDD_PROCVIRMEM,
    "Virtual Memory",
    "MS Shell Dlg",
    9,
    435,
    383,
    dialogStyle::kCaption | dialogStyle::kSysMenu | dialogStyle::kModalFrame,
    kProcVirMemControls,
};

}  // namespace tarnel::res
