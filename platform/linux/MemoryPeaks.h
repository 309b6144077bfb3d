// The highest private committed memory read for each process, which Linux does not keep itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnel::linux_platform {

class PagefilePeaks {
  public:
    // Records a reading of the process identified by pid and its start time; gives the highest
    // reading of that process so far, this one included. A new start time under the same pid is a
    // new process and starts afresh.
    std::uint64_t update(std::uint32_t pid, std::uint64_t startTicks, std::uint64_t current);
    // Forgets the processes up to limit that are not in pids (ascending).
    void retainOnly(std::span<const std::uint32_t> pids, std::uint32_t limit);

  private:
    struct Entry {
        std::uint32_t pid = 0;
        std::uint64_t startTicks = 0;
        std::uint64_t peak = 0;
    };
    std::vector<Entry> entries_;  // ascending by pid
};

}  // namespace tarnel::linux_platform
