// The cell texts of one row of the region map, from a region record and the module and heap-list
// records of the same refresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/MemoryRecords.h"

namespace tarnel {

enum MapColumn : int {
    kMapNo,
    kMapAddress,
    kMapSize,
    kMapState,
    kMapProtect,
    kMapType,
    kMapHeap,
    kMapColumnCount
};

using MapRow = std::array<std::string, kMapColumnCount>;

inline constexpr std::string_view kNoAccessText = "No Access";
inline constexpr std::string_view kNotPermitText = "Not Permit";

// The row numbered `number` (from 1, in walk order). An image region is named after the first
// module, in snapshot order, that holds all of it; the heap cell numbers the first heap, in
// snapshot order, whose identifier lies in the region.
MapRow mapRow(std::size_t number, const MEMORY_BASIC_INFORMATION& region,
              std::span<const MODULEENTRY32> modules, std::span<const HEAPLIST32> heapLists);

// The row that ends a walk whose query failed at `address`.
MapRow closingMapRow(std::size_t number, std::uint64_t address);

}  // namespace tarnel
