// Reading the kernel's clocks in nanoseconds.
#pragma once

#include <time.h>

#include <cstdint>

namespace tarnel::linux_platform {

inline std::uint64_t nanosecondsOf(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000U +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace tarnel::linux_platform
