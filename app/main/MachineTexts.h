// The machine figures the main dialog shows as text at every refresh. Pure.
#pragma once

#include "engine/system/MachineFigures.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {

struct MachineTexts {
    ShortText clock;      // edit 1034, "%0.3f GHz"
    ShortText diskRead;   // edit 1043, MB (2^20 bytes) per second, "%0.3f MB"
    ShortText diskWrite;  // edit 1035
    ShortText pagesIn;    // edit 1047, "%0.3f"
    ShortText pagesOut;   // edit 1044
};

MachineTexts machineTexts(const PerfSnapshot& snapshot, double clockGhz);

}  // namespace tarnel
