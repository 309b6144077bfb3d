// Sizes that the platform operations and their callers agree on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnel {

// Room for the longest path the system gives, its '\0' included (PATH_MAX on Linux).
inline constexpr std::size_t kPathCapacity = 4096;

}  // namespace tarnel
