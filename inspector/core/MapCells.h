// The region map's rows as values, and the cell texts made from them when a row is shown, saved
// or compared.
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

// One row of the map. Tens of thousands of them stand in a big process's map, so a row holds
// numbers only: a module is named by its place among the refresh's module records.
struct MapRegion {
    std::uint64_t number = 0;  // from 1, in walk order
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    std::uint32_t state = 0;
    std::uint32_t protect = 0;
    std::uint32_t type = 0;
    std::int32_t module = -1;  // the module record that names an image region; -1 for none
    std::uint32_t heap = 0;    // the heap's number in snapshot order, from 1; 0 for none
    bool closing = false;      // ends a walk whose query failed at `address`
};

// The row numbered `number` (from 1, in walk order). An image region is named after the first
// module, in snapshot order, that holds all of it; the heap cell numbers the first heap, in
// snapshot order, whose identifier lies in the region.
MapRegion mapRegion(std::size_t number, const MEMORY_BASIC_INFORMATION& region,
                    std::span<const MODULEENTRY32> modules, std::span<const HEAPLIST32> heapLists);

// The row that ends a walk whose query failed at `address`.
MapRegion closingMapRegion(std::size_t number, std::uint64_t address);

// One cell's text; `modules` are the records the row was made with.
std::string mapCell(const MapRegion& row, int column, std::span<const MODULEENTRY32> modules);

// All seven cells.
MapRow mapRow(const MapRegion& row, std::span<const MODULEENTRY32> modules);

}  // namespace tarnel
