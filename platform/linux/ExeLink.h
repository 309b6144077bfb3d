// The exe link of a process: its executable's path, and what its absence tells.
#pragma once

#include <span>
#include <string_view>

namespace tarnel::linux_platform {

// What the exe link of a process tells.
enum class ExeLink {
    Module,    // readable: the process and its executable's path
    NoModule,  // readable process without an address space: a kernel thread or a zombie
    Refused,   // not ours to read under the kernel's ptrace-read rule
    Gone,
};

struct ExeReading {
    ExeLink state = ExeLink::Gone;
    std::string_view path;  // within the caller's buffer, when state is Module
};

// Reads the exe link of the process whose /proc directory dirFd is, into buffer.
ExeReading readExeLink(int dirFd, std::span<char> buffer);

}  // namespace tarnel::linux_platform
