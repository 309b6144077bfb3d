#include "engine/process/ProcessIds.h"

#include <algorithm>

namespace tarnel {
namespace {

constexpr std::size_t kFirstCapacity = 1024;
// Linux gives out no identifier above 4,194,304 (PID_MAX_LIMIT); the byte count stays in 32 bits.
constexpr std::size_t kMostIds = std::size_t{1} << 22;

}  // namespace

std::span<const std::uint32_t> allProcessIds(Platform& platform, std::vector<std::uint32_t>& ids) {
    ids.resize(std::max(ids.size(), kFirstCapacity));
    for (;;) {
        std::uint32_t bytes = 0;
        const auto capacity = static_cast<std::uint32_t>(ids.size() * sizeof ids[0]);
        if (!platform.EnumProcesses(ids.data(), capacity, &bytes)) {
            return {};
        }
        const std::size_t count = std::min<std::size_t>(bytes / sizeof ids[0], ids.size());
        // A full array may have cut the list short: ask again with room to spare.
        if (count < ids.size() || ids.size() >= kMostIds) {
            return {ids.data(), count};
        }
        ids.resize(ids.size() * 2);
    }
}

}  // namespace tarnel
