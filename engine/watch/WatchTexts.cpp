#include "engine/watch/WatchTexts.h"

#include "engine/watch/FormatThousands.h"

namespace tarnel {
namespace {

ShortText thousands(std::int64_t v) {
    ShortText t;
    t.length = formatThousands(v, t.chars.data());
    return t;
}

ShortText seconds(double v) {
    return printShort("%0.3f", v);
}

}  // namespace

ShortText pidText(std::int32_t pid) {
    return printShort("%d", pid);
}

std::int32_t elapsedSeconds(std::uint64_t nowMs, std::uint64_t startMs) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs - startMs)) / 1000;
}

ShortText elapsedText(std::int32_t seconds) {
    return printShort("%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::array<FieldText, 20> processValueTexts(const SampleRecord& r) {
    return {{
        {WatchField::CpuTotal, printShort("%d", r.cpuKernel + r.cpuUser)},
        {WatchField::CpuKernel, printShort("%d", r.cpuKernel)},
        {WatchField::CpuUser, printShort("%d", r.cpuUser)},
        {WatchField::CpuTotalSeconds, seconds(r.cpuKernelSeconds + r.cpuUserSeconds)},
        {WatchField::CpuKernelSeconds, seconds(r.cpuKernelSeconds)},
        {WatchField::CpuUserSeconds, seconds(r.cpuUserSeconds)},
        {WatchField::MemUsage, thousands(r.memUsage)},
        {WatchField::MemPeak, thousands(r.memPeak)},
        {WatchField::MemDeltaUsage, thousands(r.memDeltaUsage)},
        {WatchField::MemDeltaPeak, thousands(r.memDeltaPeak)},
        {WatchField::PageFileUsage, thousands(r.pageFileUsage)},
        {WatchField::PageFilePeak, thousands(r.pageFilePeak)},
        {WatchField::PageFileDeltaUsage, thousands(r.pageFileDeltaUsage)},
        {WatchField::PageFileDeltaPeak, thousands(r.pageFileDeltaPeak)},
        {WatchField::IoRead, thousands(r.ioRead)},
        {WatchField::IoWrite, thousands(r.ioWrite)},
        {WatchField::IoOther, thousands(r.ioOther)},
        {WatchField::IoDeltaRead, thousands(r.ioDeltaRead)},
        {WatchField::IoDeltaWrite, thousands(r.ioDeltaWrite)},
        {WatchField::IoDeltaOther, thousands(r.ioDeltaOther)},
    }};
}

}  // namespace tarnel
