// One cycle's reading of the watched process through one short-lived handle, names first.
#pragma once

#include <array>
#include <cstdint>

#include "engine/watch/ProcessSample.h"
#include "platform/Platform.h"

namespace tarnel {

struct ModuleNames {
    std::array<char, 256> baseName{};  // empty: the process is gone
    std::array<char, 256> path{};
};

// Reads the names; an empty base name means the process is gone: the reading ends there (false)
// and the path keeps the last living reading's. Otherwise reads times, input/output and memory
// through the same handle; a query that fails leaves its fields of sample as they were, so
// sample carries the last successful values from cycle to cycle. Negative times read as 0.
// Allocates nothing.
bool readProcessSample(Platform& platform, std::uint32_t pid, ModuleNames& names,
                       ProcessSample& sample);

}  // namespace tarnel
