// The number of processors, read once at start-up: the divisor of every per-process percentage.
#pragma once

#include <cstdint>

namespace tarnel {

class Platform;

// Never 0, so that it can always divide.
std::uint32_t readProcessorCount(Platform& platform);

}  // namespace tarnel
