// Which performance counter a computer-qualified English counter path names.
#pragma once

#include <string_view>

#include "platform/Records.h"

namespace tarnel::linux_platform {

enum class CounterKind {
    ProcessorTime,
    PrivilegedTime,
    ProcessorFrequency,
    ProcessorPerformance,
    DiskIdleTime,
    DiskReadBytes,
    DiskWriteBytes,
    PagesInput,
    PagesOutput,
};

struct CounterPathMatch {
    PDH_STATUS status = PDH_CSTATUS_NO_COUNTER;  // ERROR_SUCCESS when kind is set
    CounterKind kind = CounterKind::ProcessorTime;
};

// "\\MACHINE\Object(Instance)\Counter" on the computer called machine: names ignore case, so a
// path spelt in any case names the same counter. Another computer gives PDH_CSTATUS_NO_MACHINE, a
// counter this platform does not have PDH_CSTATUS_NO_COUNTER.
CounterPathMatch matchCounterPath(std::string_view path, std::string_view machine);

}  // namespace tarnel::linux_platform
