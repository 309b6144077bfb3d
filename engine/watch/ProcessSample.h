// One reading of the watched process.
#pragma once

#include <cstdint>

namespace tarnel {

struct ProcessSample {
    std::int64_t kernelTime = 0;  // 100-ns units, never negative
    std::int64_t userTime = 0;
    std::int64_t workingSet = 0;  // bytes
    std::int64_t peakWorkingSet = 0;
    std::int64_t pagefileUsage = 0;
    std::int64_t peakPagefileUsage = 0;
    std::int64_t readBytes = 0;
    std::int64_t writeBytes = 0;
    std::int64_t otherBytes = 0;
};

}  // namespace tarnel
