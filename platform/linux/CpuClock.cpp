/*
 * Finds processor 0's nominal clock, trying cpufreq's two files in order before falling back to
 * /proc/cpuinfo.
 */
#include "platform/linux/CpuClock.h"

#include "platform/linux/MachineText.h"

namespace tarnel::linux_platform {

NominalClock readNominalClock(int procRootFd, int sysRootFd, ReadBuffer& buffer) {
    for (const char* name : {"devices/system/cpu/cpu0/cpufreq/base_frequency",
                             "devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"}) {
        const auto text = buffer.readWholeAt(sysRootFd, name);
        const auto khz = text ? parseNumberFile(*text) : std::nullopt;
        // Figures below 1 MHz are rejected, and the next source is tried.
        if (khz && *khz >= 1000 && *khz < (std::uint64_t{1} << 32) * 1000) {
            // Rounds kHz to the nearest MHz: 2400500 kHz gives (2400500 + 500) / 1000 = 2401.
            return {static_cast<std::uint32_t>((*khz + 500) / 1000), true};
        }
    }
    const auto text = buffer.readToEndAt(procRootFd, "cpuinfo");
    const auto mhz = text ? parseCpuinfoMhz(*text) : std::nullopt;
    return {mhz.value_or(0), false};
}

}  // namespace tarnel::linux_platform
