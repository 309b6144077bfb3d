/*
 * Matches a counter path in two steps: it strips the leading pair of backslashes and compares the
 * computer name with the given machine, ignoring case, then looks up the remaining object,
 * instance and counter part in a fixed table. Example: "\\\\box\\Memory\\Pages Input/sec" with
 * machine "BOX" leaves "\\Memory\\Pages Input/sec", which gives PagesInput.
 */
#include "platform/linux/CounterPath.h"

#include <array>

#include "platform/NameCase.h"

namespace tarnel::linux_platform {

namespace {

struct Known {
    std::string_view path;  // after the computer's name
    CounterKind kind;
};

// Processor and Processor Information spell the same two processor counters, so either path gives
// one kind; the array size must equal the number of rows.
constexpr std::array<Known, 11> kKnown = {{
    {"\\Processor(_Total)\\% Processor Time", CounterKind::ProcessorTime},
    {"\\Processor(_Total)\\% Privileged Time", CounterKind::PrivilegedTime},
    {"\\Processor Information(_Total)\\% Processor Time", CounterKind::ProcessorTime},
    {"\\Processor Information(_Total)\\% Privileged Time", CounterKind::PrivilegedTime},
    {"\\Processor Information(_Total)\\Processor Frequency", CounterKind::ProcessorFrequency},
    {"\\Processor Information(_Total)\\% Processor Performance", CounterKind::ProcessorPerformance},
    {"\\PhysicalDisk(_Total)\\% Idle Time", CounterKind::DiskIdleTime},
    {"\\PhysicalDisk(_Total)\\Disk Read Bytes/sec", CounterKind::DiskReadBytes},
    {"\\PhysicalDisk(_Total)\\Disk Write Bytes/sec", CounterKind::DiskWriteBytes},
    {"\\Memory\\Pages Input/sec", CounterKind::PagesInput},
    {"\\Memory\\Pages Output/sec", CounterKind::PagesOutput},
}};

}  // namespace

CounterPathMatch matchCounterPath(std::string_view path, std::string_view machine) {
    constexpr std::string_view kMachinePrefix = "\\\\";
    // A path that does not start with two backslashes names no computer and is reported as no
    // counter.
    if (path.substr(0, kMachinePrefix.size()) != kMachinePrefix) {
        return {};
    }
    path.remove_prefix(kMachinePrefix.size());
    const std::size_t nameEnd = path.find('\\');
    // A computer name with nothing after it names no counter.
    if (nameEnd == std::string_view::npos) {
        return {};
    }
    if (!equalsIgnoringCase(path.substr(0, nameEnd), machine)) {
        return {PDH_CSTATUS_NO_MACHINE, {}};
    }
    // The backslash is kept in front because every path in the table begins with one.
    path.remove_prefix(nameEnd);
    for (const Known& known : kKnown) {
        if (equalsIgnoringCase(known.path, path)) {
            return {ERROR_SUCCESS, known.kind};
        }
    }
    return {};
}

}  // namespace tarnel::linux_platform
