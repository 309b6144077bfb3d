// The string table.
#pragma once

#include "res/Resource.h"
#include "res/Templates.h"

namespace tarnel::res {

inline constexpr StringTemplate kStringTable[] = {
    {IDS_ABOUTBOX, "Version Tarnel(&A)..."},
};

}  // namespace tarnel::res

namespace tarnel::res {

// Items of the graph-quantity box 1037, in the order of the quantities they select.
inline constexpr const char* kGraphQuantityItems[] = {
    "CPU",         "Memory",        "PageFile",     "IO Read",       "IO Write",
    "IO Other",    "Perf.CPU",      "Perf.Disk R",  "Perf.Disk W",   "Perf.Disk Active",
    "Perf.PhyMem", "Perf.PgaeFile", "Perf.PgaesIn", "Perf.PgaesOut",
};

}  // namespace tarnel::res

namespace tarnel::res {

// The tooltip of check box IDC_TREE.
inline constexpr const char* kTreeToolTip =
    "Watch the process with all its descendants as one: their figures summed, their number in "
    "the log. Taken at Start.";

}  // namespace tarnel::res
