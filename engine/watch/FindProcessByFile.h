#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Platform.h"

namespace tarnel {

// The identifier of the first process, in the system's order and among at most 1000, whose first
// module's full path equals path with ASCII letters compared without case; -1 when none does.
// Processes that cannot be opened or report no module never match. Allocates nothing.
std::int32_t findProcessByFile(Platform& platform, std::string_view path);

}  // namespace tarnel
