// The fields a watch's owner shows of its target. A window maps them to its controls.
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
};

inline constexpr std::size_t kWatchFieldCount =
    static_cast<std::size_t>(WatchField::IoDeltaOther) + 1;

}  // namespace tarnel
