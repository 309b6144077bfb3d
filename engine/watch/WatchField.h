// The fields of its owner that the watch writes or enables. The owner decides how each is shown;
// a window maps them to its controls, an owner without one may keep or ignore them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnel {

enum class WatchField : std::uint8_t {
    // Texts of a running watch.
    Pid,
    ModulePath,
    Elapsed,
    // The process values, in the order processValueTexts gives them.
    CpuTotal,
    CpuKernel,
    CpuUser,
    CpuTotalSeconds,
    CpuKernelSeconds,
    CpuUserSeconds,
    MemUsage,
    MemPeak,
    MemDeltaUsage,
    MemDeltaPeak,
    PageFileUsage,
    PageFilePeak,
    PageFileDeltaUsage,
    PageFileDeltaPeak,
    IoRead,
    IoWrite,
    IoOther,
    IoDeltaRead,
    IoDeltaWrite,
    IoDeltaOther,
    // The graph's scale per division.
    ScaleText,
    // Controls: the Start/Stop button (its caption), Save and the cycle setting (enabled only
    // while no watch runs).
    StartStop,
    Save,
    Cycle,
};

// From Pid to this: everything the watch shows of its target.
inline constexpr WatchField kLastTargetField = WatchField::IoDeltaOther;

inline constexpr std::size_t kWatchFieldCount = static_cast<std::size_t>(WatchField::Cycle) + 1;

}  // namespace tarnel
