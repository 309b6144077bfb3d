// The small code of the system's generation that chooses between the counter and clock variants.
#pragma once

#include <cstdint>

namespace tarnel {

class Platform;

using OsGeneration = std::int32_t;

// The generation from which the processor-information counters and the counter clock are used;
// an unknown version (13) counts as newer.
inline bool usesNewerCounters(OsGeneration generation) {
    return generation >= 9;
}

OsGeneration osGenerationOf(std::uint32_t major, std::uint32_t minor, std::uint32_t platformId);

OsGeneration readOsGeneration(Platform& platform);

}  // namespace tarnel
