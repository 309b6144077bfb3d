// The highest memory figures read for each process. Linux keeps no peak of private committed
// memory, and the resident high-water mark it keeps is updated lazily, so a later reading can be
// lower than an earlier one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnel::linux_platform {

struct MemoryPeak {
    std::uint64_t resident = 0;
    std::uint64_t privateBytes = 0;
};

class MemoryPeaks {
  public:
    // Records a reading of the process identified by pid and its start time; gives the highest
    // reading of each figure of that process so far, this one included. A new start time under
    // the same pid is a new process and starts afresh.
    MemoryPeak update(std::uint32_t pid, std::uint64_t startTicks, MemoryPeak current);
    // Forgets the processes that are not in pids (ascending).
    void retainOnly(std::span<const std::uint32_t> pids);

  private:
    struct Entry {
        std::uint32_t pid = 0;
        std::uint64_t startTicks = 0;
        MemoryPeak peak;
    };
    std::vector<Entry> entries_;  // ascending by pid
};

}  // namespace tarnel::linux_platform
