// Where the latest heap walk stands, for every platform: Heap32Next goes on only from the entry
// the walk delivered last, so a caller's stale or foreign entry never continues it.
#pragma once

#include <cstdint>

#include "platform/MemoryRecords.h"

namespace tarnel {

class HeapWalkPlace {
  public:
    void start(std::uint32_t pid, std::uint64_t heapId) {
        pid_ = pid;
        heapId_ = heapId;
        lastAddress_ = 0;
        active_ = true;
    }
    void end() { active_ = false; }
    std::uint32_t pid() const { return pid_; }
    std::uint64_t heapId() const { return heapId_; }

    // Whether entry is the one this walk delivered last.
    bool continuedBy(const HEAPENTRY32* entry) const {
        return entry != nullptr && active_ && entry->th32ProcessID == pid_ &&
               entry->th32HeapID == heapId_ && entry->dwAddress == lastAddress_;
    }
    // Marks entry as this walk's and remembers it as the last delivered.
    void deliver(HEAPENTRY32& entry) {
        entry.th32ProcessID = pid_;
        entry.th32HeapID = heapId_;
        lastAddress_ = entry.dwAddress;
    }

  private:
    std::uint32_t pid_ = 0;
    std::uint64_t heapId_ = 0;
    std::uint64_t lastAddress_ = 0;
    bool active_ = false;
};

}  // namespace tarnel
