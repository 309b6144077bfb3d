#include "engine/watch/FindProcessByFile.h"

#include <array>

#include "engine/process/ProcessIds.h"
#include "engine/process/ProcessQueries.h"

namespace tarnel {
std::int32_t findProcessByFile(Platform& platform, std::string_view path,
                               std::vector<std::uint32_t>& ids) {
    for (const std::uint32_t pid : allProcessIds(platform, ids)) {
        std::array<char, kPathCapacity> modulePath;
        std::uint32_t length = 0;
        {
            const ProcessHandle process = platform.OpenProcess(kQueryAccess, pid);
            if (!process) {
                continue;
            }
            length = platform.GetModuleFileNameExA(process, kExecutableModule, modulePath.data(),
                                                   static_cast<std::uint32_t>(modulePath.size()));
        }
        // A path that could not be read matches nothing, not even an empty one.
        if (length > 0 && std::string_view(modulePath.data(), length) == path) {
            return static_cast<std::int32_t>(pid);
        }
    }
    return -1;
}

}  // namespace tarnel
