// A refresh of a busy machine, as the tray tests show it: every processor cell lit, the disk
// fully active, writing 2 MB and paging in 3 pages a second, which gives icons 274 and 284.
#pragma once

#include "controls/ActivityLamps.h"
#include "engine/system/MachineFigures.h"

namespace tarnel::test {

inline PerfSnapshot busySnapshot() {
    PerfSnapshot busy;
    busy.cpuTime = 100;
    busy.diskIdle = 0;
    busy.diskWriteRate = 2 * 1048576.0;
    busy.pagesInRate = 3;
    return busy;
}

inline constexpr ActivityFlags kBusyFlags = DiskWrite | PagesIn;

}  // namespace tarnel::test
