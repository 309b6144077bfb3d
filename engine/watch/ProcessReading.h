// What the watch reads through the platform: one cycle's sample of its target through a reference
// kept from cycle to cycle, and the search for a process by its executable file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/watch/SampleRecord.h"
#include "platform/Platform.h"

namespace tarnel {

struct ModulePath {
    std::array<char, kPathCapacity> path{};
};

// The platform counts processor time in nanoseconds, the watch in 100-ns units.
inline std::int64_t hundredNs(std::uint64_t ns) {
    return static_cast<std::int64_t>(ns / 100);
}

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

// The identifier of the first process, by ascending identifier, whose executable's full path equals
// path, byte for byte as the system gives paths (case included); -1 when none does. Processes that
// cannot be opened for reading or have no executable never match. ids is a buffer kept between
// searches: a search allocates only when the machine runs more processes than it ever did.
std::int32_t findProcessByFile(Platform& platform, std::string_view path,
                               std::vector<std::uint32_t>& ids);

}  // namespace tarnel
