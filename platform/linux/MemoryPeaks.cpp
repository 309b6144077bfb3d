#include "platform/linux/PagefilePeaks.h"

#include <algorithm>
#include <new>

namespace tarnel::linux_platform {

std::uint64_t PagefilePeaks::update(std::uint32_t pid, std::uint64_t startTicks,
                                    std::uint64_t current) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), pid,
                               [](const Entry& e, std::uint32_t p) { return e.pid < p; });
    if (it == entries_.end() || it->pid != pid) {
        try {
            it = entries_.insert(it, Entry{pid, startTicks, current});
        } catch (const std::bad_alloc&) {
            return current;
        }
    } else if (it->startTicks != startTicks) {
        *it = Entry{pid, startTicks, current};
    }
    it->peak = std::max(it->peak, current);
    return it->peak;
}

void PagefilePeaks::retainOnly(std::span<const std::uint32_t> pids, std::uint32_t limit) {
    std::erase_if(entries_, [&](const Entry& e) {
        return e.pid <= limit && !std::binary_search(pids.begin(), pids.end(), e.pid);
    });
}

}  // namespace tarnel::linux_platform
