// Descriptors of /proc/PID kept between short-lived handles of the address-space queries, so that
// a process is looked up once. A slot's directory descriptor pins the process: reads through it
// fail once that process is gone, even after its identifier has been given to another.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "platform/linux/UniqueFd.h"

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

class ProcessSlots {
  public:
    struct Slot {
        std::uint32_t pid = 0;
        std::uint64_t serial = 0;  // names this slot's life, handed to handles
        UniqueFd dir;
        std::uint32_t users = 0;  // open handles
        std::uint64_t lastUse = 0;
        bool stale = true;  // no new handle may take it: empty, gone or refused
    };

    explicit ProcessSlots(int procRootFd);

    // The slot of a process we may read, with one more user; null when the process does not
    // exist or is not ours to read.
    Slot* acquire(std::uint32_t pid);
    // The slot a handle holds, or null.
    Slot* find(std::uint64_t serial);
    void release(std::uint64_t serial);
    // Gives up the slots of processes that are not in pids (ascending).
    void retainOnly(std::span<const std::uint32_t> pids);

  private:
    Slot* vacantSlot();
    static void markStale(Slot& slot);

    int root_;
    std::deque<Slot> slots_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t useClock_ = 0;
};

}  // namespace tarnel::linux_platform
