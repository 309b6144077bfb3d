// The main dialog's control for each field it shows of a watch's target.
#pragma once

#include <array>
#include <cstddef>

#include "engine/watch/WatchTexts.h"
#include "res/Resource.h"

namespace tarnel {

// One row of the table below: `control` is the res:: identifier of the dialog control that shows
// `field`.
struct WatchFieldControl {
    WatchField field;
    int control;
};

// In the fields' order, so a field's control is found by its number.
inline constexpr std::array<WatchFieldControl, kWatchFieldCount> kWatchFieldControls{{
    {WatchField::Pid, res::IDC_PID},
    {WatchField::ModulePath, res::IDC_MODULE_PATH},
    {WatchField::Elapsed, res::IDC_ELAPSED},
    {WatchField::CpuTotal, res::IDC_CPU_TOTAL},
    {WatchField::CpuKernel, res::IDC_CPU_KERNEL},
    {WatchField::CpuUser, res::IDC_CPU_USER},
    {WatchField::CpuTotalSeconds, res::IDC_CPU_TOTAL_SECONDS},
    {WatchField::CpuKernelSeconds, res::IDC_CPU_KERNEL_SECONDS},
    {WatchField::CpuUserSeconds, res::IDC_CPU_USER_SECONDS},
    {WatchField::MemUsage, res::IDC_MEM_USAGE},
    {WatchField::MemPeak, res::IDC_MEM_PEAK},
    {WatchField::MemDeltaUsage, res::IDC_MEM_DELTA_USAGE},
    {WatchField::MemDeltaPeak, res::IDC_MEM_DELTA_PEAK},
    {WatchField::PageFileUsage, res::IDC_PAGEFILE_USAGE},
    {WatchField::PageFilePeak, res::IDC_PAGEFILE_PEAK},
    {WatchField::PageFileDeltaUsage, res::IDC_PAGEFILE_DELTA_USAGE},
    {WatchField::PageFileDeltaPeak, res::IDC_PAGEFILE_DELTA_PEAK},
    {WatchField::IoRead, res::IDC_IO_READ},
    {WatchField::IoWrite, res::IDC_IO_WRITE},
    {WatchField::IoOther, res::IDC_IO_OTHER},
    {WatchField::IoDeltaRead, res::IDC_IO_DELTA_READ},
    {WatchField::IoDeltaWrite, res::IDC_IO_DELTA_WRITE},
    {WatchField::IoDeltaOther, res::IDC_IO_DELTA_OTHER},
}};

// Holds when row i carries the field whose enum value is i, which is what lets watchFieldControl
// index the table by the field instead of searching it. A row out of place, or a row left out (its
// slot then holds a default value), breaks this and stops the build at the static_assert.
constexpr bool fieldsInOrder() {
    for (std::size_t i = 0; i < kWatchFieldControls.size(); ++i) {
        if (static_cast<std::size_t>(kWatchFieldControls[i].field) != i) {
            return false;
        }
    }
    return true;
}
static_assert(fieldsInOrder(), "one row per watch field, in the fields' order");

// The table's order is checked above, so WatchField::CpuKernel, the fifth row, reads index 4 and
// gives res::IDC_CPU_KERNEL. `field` must be one of the table's fields.
constexpr int watchFieldControl(WatchField field) {
    return kWatchFieldControls[static_cast<std::size_t>(field)].control;
}

}  // namespace tarnel
