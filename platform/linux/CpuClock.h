// Processor 0's nominal clock, against which the machine sample's current frequency is read.
#pragma once

#include <cstdint>

#include "platform/linux/ReadBuffer.h"

namespace tarnel::linux_platform {

struct NominalClock {
    std::uint32_t mhz = 0;     // 0: not known
    bool fromCpufreq = false;  // else from /proc/cpuinfo, whose figure cannot be compared with
                               // cpufreq's current frequencies
};

// cpufreq's base frequency, else its maximum frequency, else /proc/cpuinfo's "cpu MHz".
NominalClock readNominalClock(int procRootFd, int sysRootFd, ReadBuffer& buffer);

}  // namespace tarnel::linux_platform
