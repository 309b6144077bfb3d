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

std::int32_t elapsedSeconds(std::uint32_t nowMs, std::uint32_t startTickMs) {
    return static_cast<std::int32_t>(nowMs - startTickMs) / 1000;
}

ShortText elapsedText(std::int32_t seconds) {
    return printShort("%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::array<ControlText, 20> processValueTexts(const SampleRecord& r) {
    return {{
        {1012, printShort("%d", r.cpuKernel + r.cpuUser)},
        {1013, printShort("%d", r.cpuKernel)},
        {1014, printShort("%d", r.cpuUser)},
        {1023, seconds(r.cpuKernelSeconds + r.cpuUserSeconds)},
        {1024, seconds(r.cpuKernelSeconds)},
        {1025, seconds(r.cpuUserSeconds)},
        {1011, thousands(r.memUsage)},
        {1019, thousands(r.memPeak)},
        {1020, thousands(r.memDeltaUsage)},
        {1021, thousands(r.memDeltaPeak)},
        {1033, thousands(r.pageFileUsage)},
        {1050, thousands(r.pageFilePeak)},
        {1051, thousands(r.pageFileDeltaUsage)},
        {1052, thousands(r.pageFileDeltaPeak)},
        {1027, thousands(r.ioRead)},
        {1028, thousands(r.ioWrite)},
        {1029, thousands(r.ioOther)},
        {1030, thousands(r.ioDeltaRead)},
        {1031, thousands(r.ioDeltaWrite)},
        {1032, thousands(r.ioDeltaOther)},
    }};
}

}  // namespace tarnel
