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

std::string typeText(const MEMORY_BASIC_INFORMATION& region,
                     std::span<const MODULEENTRY32> modules) {
    switch (region.Type) {
        case MEM_PRIVATE:
            return "Private";
        case MEM_MAPPED:
            return "Map";
        case MEM_IMAGE:
            for (const MODULEENTRY32& module : modules) {
                if (holds(module, region)) {
                    return shownText(
                        {module.szModule, strnlen(module.szModule, sizeof module.szModule)});
                }
            }
            return "Image";
        default:
            return {};
    }
}

std::string heapText(const MEMORY_BASIC_INFORMATION& region,
                     std::span<const HEAPLIST32> heapLists) {
    for (std::size_t j = 0; j < heapLists.size(); ++j) {
        if (heapLists[j].th32HeapID - region.BaseAddress < region.RegionSize) {
            return "ID" + std::to_string(j + 1);
        }
    }
    return {};
}

}  // namespace

MapRow mapRow(std::size_t number, const MEMORY_BASIC_INFORMATION& region,
              std::span<const MODULEENTRY32> modules, std::span<const HEAPLIST32> heapLists) {
    return {std::to_string(number),      hexText(region.BaseAddress),
            hexText(region.RegionSize),  std::string(stateText(region.State)),
            protectText(region.Protect), typeText(region, modules),
            heapText(region, heapLists)};
}

MapRow closingMapRow(std::size_t number, std::uint64_t address) {
    return {std::to_string(number), hexText(address), "", "", std::string(kNotPermitText), "", ""};
}

}  // namespace tarnel
