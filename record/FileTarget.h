// What the record can tell of a File-mode target before it waits for one. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarnel::record {

// Enough of a file's start to hold a "#!" line (the kernel reads no more of it).
inline constexpr std::size_t kScriptHeadMax = 256;

// The interpreter that the "#!" line at the start of head names, or nullopt when head starts
// no such line.
std::optional<std::string_view> scriptInterpreter(std::string_view head);

}  // namespace tarnel::record
