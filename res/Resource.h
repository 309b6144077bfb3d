// Resource numbers: dialogs, menus, commands, strings, icons and the controls of the main and
// inspector dialogs.
#pragma once

namespace tarnel::res {

// Numbers the dialog framework gives a meaning of its own.
inline constexpr int IDOK = 1;
inline constexpr int IDC_STATIC = -1;  // a control that is never looked up

inline constexpr int IDM_ABOUTBOX = 16;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_TARNEL_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_PROCVIRMEM = 134;
inline constexpr int IDR_PROCESS_MENU = 135;
inline constexpr int IDR_TRAY_MENU = 136;

// Tray icons: 25 processor pictures, then 16 disk pictures.
inline constexpr int IDI_CPU_FIRST = 250;
inline constexpr int IDI_DISK_FIRST = 275;
inline constexpr int IDI_TRAY_LAST = 290;

inline constexpr int ID_VIEW_VIRTUAL_MEMORY = 32771;
inline constexpr int ID_EXIT_PROCESS = 32772;
inline constexpr int ID_TRAY_EXIT = 32773;

// Controls of the main dialog (102).
inline constexpr int IDC_FILE_PATH = 1000;
inline constexpr int IDC_MODE_FILE = 1001;
inline constexpr int IDC_MODE_PROCESS = 1002;
inline constexpr int IDC_START = 1005;
inline constexpr int IDC_LIST_UPDATE = 1006;
inline constexpr int IDC_SELECT = 1007;
inline constexpr int IDC_SAVE = 1008;
inline constexpr int IDC_PROCESS_LIST = 1009;
inline constexpr int IDC_MEM_USAGE = 1011;
inline constexpr int IDC_CPU_TOTAL = 1012;
inline constexpr int IDC_CPU_KERNEL = 1013;
inline constexpr int IDC_CPU_USER = 1014;
inline constexpr int IDC_MODULE_PATH = 1015;
inline constexpr int IDC_PID = 1016;
inline constexpr int IDC_CYCLE = 1017;
inline constexpr int IDC_CYCLE_SPIN = 1018;
inline constexpr int IDC_MEM_PEAK = 1019;
inline constexpr int IDC_MEM_DELTA_USAGE = 1020;
inline constexpr int IDC_MEM_DELTA_PEAK = 1021;
inline constexpr int IDC_GRAPH = 1022;
inline constexpr int IDC_CPU_TOTAL_SECONDS = 1023;
inline constexpr int IDC_CPU_KERNEL_SECONDS = 1024;
inline constexpr int IDC_CPU_USER_SECONDS = 1025;
inline constexpr int IDC_ELAPSED = 1026;
inline constexpr int IDC_IO_READ = 1027;
inline constexpr int IDC_IO_WRITE = 1028;
inline constexpr int IDC_IO_OTHER = 1029;
inline constexpr int IDC_IO_DELTA_READ = 1030;
inline constexpr int IDC_IO_DELTA_WRITE = 1031;
inline constexpr int IDC_IO_DELTA_OTHER = 1032;
inline constexpr int IDC_PAGEFILE_USAGE = 1033;
inline constexpr int IDC_CPU_CLOCK = 1034;
inline constexpr int IDC_DISK_WRITE_RATE = 1035;
inline constexpr int IDC_PROCESSOR_COUNT = 1036;
inline constexpr int IDC_GRAPH_QUANTITY = 1037;
inline constexpr int IDC_CPU_GAUGE = 1038;
inline constexpr int IDC_PAGEFILE_GAUGE = 1039;
inline constexpr int IDC_PHYS_MEM_GAUGE = 1040;
inline constexpr int IDC_KERNEL = 1041;
inline constexpr int IDC_DISK_ACTIVE_GAUGE = 1042;
inline constexpr int IDC_DISK_READ_RATE = 1043;
inline constexpr int IDC_PAGES_OUT_RATE = 1044;
inline constexpr int IDC_DISK_WRITE_LAMP = 1045;
inline constexpr int IDC_DISK_READ_LAMP = 1046;
inline constexpr int IDC_PAGES_IN_RATE = 1047;
inline constexpr int IDC_PAGES_IN_LAMP = 1048;
inline constexpr int IDC_PAGES_OUT_LAMP = 1049;
inline constexpr int IDC_PAGEFILE_PEAK = 1050;
inline constexpr int IDC_PAGEFILE_DELTA_USAGE = 1051;
inline constexpr int IDC_PAGEFILE_DELTA_PEAK = 1052;
inline constexpr int IDC_TRAY_ICON = 1053;
inline constexpr int IDC_GRAPH_SCALE = 1054;
// The frame around the target's choice and the process list; its label says when the list hides
// processes.
inline constexpr int IDC_TARGET_FRAME = 1055;
// Whether the next watch takes in the target's descendants.
inline constexpr int IDC_TREE = 1056;

// Controls of the inspector dialog (134).
inline constexpr int IDC_DUMP = 1000;
inline constexpr int IDC_ENTRY_LIMIT = 1011;
inline constexpr int IDC_ENTRY_LIMIT_SPIN = 1018;
inline constexpr int IDC_MAP = 1046;
inline constexpr int IDC_UPDATE = 1047;
inline constexpr int IDC_MAP_SAVE = 1048;
inline constexpr int IDC_MODULE_LIST = 1049;
inline constexpr int IDC_HEAP_ENTRIES = 1050;
inline constexpr int IDC_HEAP_IDS = 1053;
inline constexpr int IDC_DUMP_HEADER = 1054;

}  // namespace tarnel::res
