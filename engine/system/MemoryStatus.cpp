/*
 * Reads the memory status through the platform and turns it into whole-MB figures for physical
 * memory and the page file. Used is total minus available; each figure is rounded down after the
 * subtraction.
 */
#include "engine/system/MemoryStatus.h"

#include "platform/Platform.h"

namespace tarnel {

namespace {
double megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes >> 20);
}
}  // namespace

MemoryFigures memoryFiguresOf(std::uint64_t totalPhys, std::uint64_t availPhys,
                              std::uint64_t totalPageFile, std::uint64_t availPageFile) {
    return MemoryFigures{megabytes(totalPhys - availPhys), megabytes(totalPageFile - availPageFile),
                         megabytes(totalPhys), megabytes(totalPageFile)};
}

MemoryFigures readMemoryStatus(Platform& platform) {
    MEMORYSTATUSEX ex;
    // The extended call is tried first; its 64-bit fields feed the arithmetic directly.
    if (platform.GlobalMemoryStatusEx(&ex)) {
        return memoryFiguresOf(ex.ullTotalPhys, ex.ullAvailPhys, ex.ullTotalPageFile,
                               ex.ullAvailPageFile);
    }
    MEMORYSTATUS older;
    // When the extended call fails, the older call's fields go through the same arithmetic.
    platform.GlobalMemoryStatus(&older);
    return memoryFiguresOf(older.dwTotalPhys, older.dwAvailPhys, older.dwTotalPageFile,
                           older.dwAvailPageFile);
}

}  // namespace tarnel
