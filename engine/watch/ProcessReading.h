// One cycle's reading of the watched process through one short-lived handle, start time first.
#pragma once

#include <array>
#include <cstdint>

#include "engine/watch/ProcessSample.h"
#include "platform/Platform.h"

namespace tarnel {

struct ModulePath {
    std::array<char, kPathCapacity> path{};
};

// One process among all that have held its identifier: a later process given the same number
// started at another time.
struct ProcessIdentity {
    std::uint32_t pid = 0;
    std::int64_t created = 0;  // start time, 100-ns units as the system gives it; 0: not known yet
};

// Reads the times and the executable's path. The process is gone when it cannot be opened, started
// at another time than process.created says, or has no executable path (an exited, unreaped one
// has none): the reading ends there (false) and the path keeps the last living reading's. Otherwise
// an unknown start time is taken from this reading, and input/output and memory are read through
// the same handle; a query that fails leaves its fields of sample as they were, so sample carries
// the last successful values from cycle to cycle. Negative times read as 0. Allocates nothing.
bool readProcessSample(Platform& platform, ProcessIdentity& process, ModulePath& module,
                       ProcessSample& sample);

}  // namespace tarnel
