#include "inspector/core/MapCells.h"

#include <cstring>
#include <string_view>

#include "inspector/core/HexText.h"
#include "platform/ShownText.h"

namespace tarnel {

namespace {

std::string_view stateText(std::uint32_t state) {
    switch (state) {
        case MEM_COMMIT:
            return "Commit";
        case MEM_RESERVE:
            return "Reserve";
        case MEM_FREE:
            return "Free";
        default:
            return {};
    }
}

// Modifier bits are not masked off: only the guarded read-write page has a name of its own.
std::string protectText(std::uint32_t protect) {
    switch (protect) {
        case 0:
            return {};
        case PAGE_NOACCESS:
            return std::string(kNoAccessText);
        case PAGE_READONLY:
            return "Read Only";
        case PAGE_READWRITE:
            return "Read & Write";
        case PAGE_WRITECOPY:
            return "Write Copy";
        case PAGE_EXECUTE:
            return "Execute";
        case PAGE_EXECUTE_READ:
            return "Execute & Read";
        case PAGE_EXECUTE_READWRITE:
            return "Execute & Read & Write";
        case PAGE_EXECUTE_WRITECOPY:
            return "Execute & Write Copy";
        case PAGE_READWRITE | PAGE_GUARD:
            return "Read & Write( Guard )";
        default: {
            std::string text = "Protect : 0x";
            char digits[8];
            text.append(digits, putHexDigits(protect, 8, digits));
            return text;
        }
    }
}

// Compared without forming an end address, which could wrap past the top of the address space.
bool holds(const MODULEENTRY32& module, const MEMORY_BASIC_INFORMATION& region) {
    if (region.BaseAddress < module.modBaseAddr) {
        return false;
    }
    const std::uint64_t offset = region.BaseAddress - module.modBaseAddr;
    return offset <= module.modBaseSize && region.RegionSize <= module.modBaseSize - offset;
}

std::int32_t holdingModule(const MEMORY_BASIC_INFORMATION& region,
                           std::span<const MODULEENTRY32> modules) {
    if (region.Type != MEM_IMAGE) {
        return -1;
    }
    for (std::size_t m = 0; m < modules.size(); ++m) {
        if (holds(modules[m], region)) {
            return static_cast<std::int32_t>(m);
        }
    }
    return -1;
}

std::uint32_t heapNumber(const MEMORY_BASIC_INFORMATION& region,
                         std::span<const HEAPLIST32> heapLists) {
    for (std::size_t j = 0; j < heapLists.size(); ++j) {
        if (heapLists[j].th32HeapID - region.BaseAddress < region.RegionSize) {
            return static_cast<std::uint32_t>(j + 1);
        }
    }
    return 0;
}

std::string typeText(const MapRegion& row, std::span<const MODULEENTRY32> modules) {
    switch (row.type) {
        case MEM_PRIVATE:
            return "Private";
        case MEM_MAPPED:
            return "Map";
        case MEM_IMAGE:
            if (row.module >= 0 && static_cast<std::size_t>(row.module) < modules.size()) {
                const MODULEENTRY32& module = modules[static_cast<std::size_t>(row.module)];
                return shownText(
                    {module.szModule, strnlen(module.szModule, sizeof module.szModule)});
            }
            return "Image";
        default:
            return {};
    }
}

}  // namespace

MapRegion mapRegion(std::size_t number, const MEMORY_BASIC_INFORMATION& region,
                    std::span<const MODULEENTRY32> modules, std::span<const HEAPLIST32> heapLists) {
    MapRegion row;
    row.number = number;
    row.address = region.BaseAddress;
    row.size = region.RegionSize;
    row.state = region.State;
    row.protect = region.Protect;
    row.type = region.Type;
    row.module = holdingModule(region, modules);
    row.heap = heapNumber(region, heapLists);
    return row;
}

MapRegion closingMapRegion(std::size_t number, std::uint64_t address) {
    MapRegion row;
    row.number = number;
    row.address = address;
    row.closing = true;
    return row;
}

std::string mapCell(const MapRegion& row, int column, std::span<const MODULEENTRY32> modules) {
    switch (column) {
        case kMapNo:
            return std::to_string(row.number);
        case kMapAddress:
            return hexText(row.address);
        case kMapProtect:
            return row.closing ? std::string(kNotPermitText) : protectText(row.protect);
        default:
            break;
    }
    if (row.closing) {
        return {};
    }
    switch (column) {
        case kMapSize:
            return hexText(row.size);
        case kMapState:
            return std::string(stateText(row.state));
        case kMapType:
            return typeText(row, modules);
        case kMapHeap:
            return row.heap == 0 ? std::string() : "ID" + std::to_string(row.heap);
        default:
            return {};
    }
}

MapRow mapRow(const MapRegion& row, std::span<const MODULEENTRY32> modules) {
    MapRow cells;
    for (int c = 0; c < kMapColumnCount; ++c) {
        cells[static_cast<std::size_t>(c)] = mapCell(row, c, modules);
    }
    return cells;
}

}  // namespace tarnel
