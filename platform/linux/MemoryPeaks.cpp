/*
 * Keeps one peak record per process in a vector sorted by pid, so update finds or inserts its
 * record by binary search and retainOnly drops records whose pid is absent from the caller's
 * ascending list.
 */
#include "platform/linux/MemoryPeaks.h"

#include <algorithm>
#include <new>

namespace tarnel::linux_platform {

MemoryPeak MemoryPeaks::update(std::uint32_t pid, std::uint64_t startTicks, MemoryPeak current) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), pid,
                               [](const Entry& e, std::uint32_t p) { return e.pid < p; });
    if (it == entries_.end() || it->pid != pid) {
        try {
            // If the insert cannot allocate, the reading goes unrecorded and is returned as its
            // own peak.
            it = entries_.insert(it, Entry{pid, startTicks, current});
        } catch (const std::bad_alloc&) {
            return current;
        }
    } else if (it->startTicks != startTicks) {
        *it = Entry{pid, startTicks, current};
    }
    // Each figure rises on its own: stored resident 300 and private 80, read 250 and 90, gives 300
    // and 90.
    it->peak.resident = std::max(it->peak.resident, current.resident);
    it->peak.privateBytes = std::max(it->peak.privateBytes, current.privateBytes);
    return it->peak;
}

void MemoryPeaks::retainOnly(std::span<const std::uint32_t> pids) {
    std::erase_if(entries_, [&](const Entry& e) {
        return !std::binary_search(pids.begin(), pids.end(), e.pid);
    });
}

}  // namespace tarnel::linux_platform
