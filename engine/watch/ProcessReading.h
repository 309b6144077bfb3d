// One cycle's reading of the watched process through a reference kept from cycle to cycle.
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
    std::int64_t created = 0;  // start time as the platform gives it; 0: not known yet
};

// One sample of the process, through kept: a reference to this very process is read through
// again; any other (none, another number, another start) is replaced by a new open. The process
// is gone when it cannot be opened for reading, started at another time than process.created
// says, or has no executable path (an exited, unreaped one has none): the reading ends there
// (false), kept is closed and the path keeps the last living reading's. Otherwise an unknown
// start time is taken from this reading; a part of the sample that could not be read leaves its
// fields of sample as they were, so sample carries the last successful values from cycle to
// cycle. Allocates nothing.
bool readProcessSample(Platform& platform, ProcessIdentity& process, ProcessRef& kept,
                       ModulePath& module, ProcessSample& sample);

}  // namespace tarnel
