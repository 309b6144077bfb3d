// Parsers of one process's /proc text files. Pure: they take the text read and give its values, or
// nullopt when the text is empty, cut short or not in the expected form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnel::linux_platform {

// From /proc/PID/stat, in clock ticks.
struct StatFields {
    char state = '?';  // 'Z' once exited and not yet reaped
    std::uint32_t parentPid = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t kernelTicks = 0;
    std::uint64_t childUserTicks = 0;  // of reaped children, theirs included
    std::uint64_t childKernelTicks = 0;
    std::uint64_t startTicks = 0;  // since boot
};
std::optional<StatFields> parseStat(std::string_view text);

// From /proc/PID/io.
struct IoFields {
    std::uint64_t readBytes = 0;   // rchar
    std::uint64_t writeBytes = 0;  // wchar
    std::uint64_t readCalls = 0;   // syscr
    std::uint64_t writeCalls = 0;  // syscw
};
std::optional<IoFields> parseIo(std::string_view text);

// From /proc/PID/status, in kB. A process without an address space (a kernel thread, a zombie)
// has no Vm lines and reads as zeros.
struct MemoryFields {
    std::uint64_t residentKb = 0;      // VmRSS
    std::uint64_t residentPeakKb = 0;  // VmHWM
    std::uint64_t privateKb = 0;       // VmData + VmStk
};
std::optional<MemoryFields> parseStatusMemory(std::string_view text);

}  // namespace tarnel::linux_platform
