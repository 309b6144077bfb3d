// The cell texts of the region map's rows, made when a row is shown, saved or compared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "inspector/core/RegionTable.h"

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

// One cell's text; `modules` are the records the row was made with.
std::string mapCell(const MapRegion& row, int column, std::span<const Module> modules);

// All seven cells.
MapRow mapRow(const MapRegion& row, std::span<const Module> modules);

}  // namespace tarnel
