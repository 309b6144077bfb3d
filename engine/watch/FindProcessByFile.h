#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace tarnel {

// The identifier of the first process, by ascending identifier, whose executable's full path equals
// path, byte for byte as the system gives paths (case included); -1 when none does. Processes that
// cannot be opened for reading or have no executable never match. ids is a buffer kept between
// searches: a search allocates only when the machine runs more processes than it ever did.
std::int32_t findProcessByFile(Platform& platform, std::string_view path,
                               std::vector<std::uint32_t>& ids);

}  // namespace tarnel
