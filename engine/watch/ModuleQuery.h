// The first module of a process, which is its executable.
#pragma once

#include <optional>

#include "platform/Platform.h"

namespace tarnel {

// Rights of every query of a watched or searched process.
inline constexpr std::uint32_t kQueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// None when the process reports no module.
std::optional<HMODULE> firstModule(Platform& platform, const ProcessHandle& process);

}  // namespace tarnel
