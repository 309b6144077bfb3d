/*
 * Formats the clock and the disk and paging rates as short three-decimal texts.
 */
#include "app/main/MachineTexts.h"

namespace tarnel {

MachineTexts machineTexts(const PerfSnapshot& s, double clockGhz) {
    // Bytes to MB: a rate of 3145728 bytes per second shows as "3.000 MB".
    constexpr double kMb = 1.0 / 1048576.0;
    return {
        printShort("%0.3f GHz", clockGhz),
        printShort("%0.3f MB", s.diskReadRate * kMb),
        printShort("%0.3f MB", s.diskWriteRate * kMb),
        printShort("%0.3f", s.pagesInRate),
        printShort("%0.3f", s.pagesOutRate),
    };
}

}  // namespace tarnel
