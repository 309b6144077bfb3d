#include "engine/watch/FindProcessByFile.h"

#include <array>

namespace tarnel {

std::int32_t findProcessByFile(Platform& platform, std::string_view path,
                               std::vector<std::uint32_t>& ids) {
    if (!platform.processIds(ids)) {
        return -1;
    }
    std::array<char, kPathCapacity> exePath;
    for (const std::uint32_t pid : ids) {
        const ProcessOpening opening = platform.openProcess(pid, ProcessUse::Read);
        // A path that could not be read matches nothing, not even an empty one.
        const auto found = platform.executablePath(opening.process, exePath);
        if (found && *found == path) {
            return static_cast<std::int32_t>(pid);
        }
    }
    return -1;
}

}  // namespace tarnel
