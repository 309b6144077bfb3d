// Physical memory and page file, in use and in total, as whole MB (2^20 bytes, rounded down).
#pragma once

#include <cstdint>

namespace tarnel {

class Platform;

struct MemoryFigures {
    double physMemUsedMb = 0;
    double pageFileUsedMb = 0;
    double physMemTotalMb = 0;
    double pageFileTotalMb = 0;
};

MemoryFigures memoryFiguresOf(std::uint64_t totalPhys, std::uint64_t availPhys,
                              std::uint64_t totalPageFile, std::uint64_t availPageFile);

// The extended call, or the older one when it fails.
MemoryFigures readMemoryStatus(Platform& platform);

}  // namespace tarnel
