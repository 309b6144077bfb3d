/*
 * Returns the first module handle a process lists, reading at most 1000 handles; a failed or empty
 * listing gives none.
 */
#include "engine/watch/ModuleQuery.h"

#include <array>

namespace tarnel {

std::optional<HMODULE> firstModule(Platform& platform, const ProcessHandle& process) {
    std::array<HMODULE, 1000> modules{};  // 8000 bytes
    std::uint32_t needed = 0;
    if (!platform.EnumProcessModules(process, modules.data(), sizeof modules, &needed) ||
        needed < sizeof(HMODULE)) {
        return std::nullopt;
    }
    return modules[0];
}

}  // namespace tarnel
