// The region map's rows as values, made from the mapping records: each mapping, and each gap
// between two of them up to the top of user space, is one region, numbered in address order. The
// states, protections and types are the inspector's own; MapCells turns them into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AddressSpace.h"

namespace tarnel {

enum class RegionState : std::uint8_t { Commit, Reserve, Free };

// A write to a private file mapping copies the page and leaves the file alone: write-copy.
enum class RegionProtect : std::uint8_t {
    None,  // free and reserved regions
    ReadOnly,
    ReadWrite,
    WriteCopy,
    Execute,
    ExecuteRead,
    ExecuteReadWrite,
    ExecuteWriteCopy,
};

enum class RegionType : std::uint8_t {
    None,     // free regions
    Private,  // private anonymous memory, [heap], [stack]
    Mapped,   // another file, shared anonymous memory
    Image,    // an ELF file, [vdso]
};

// An ELF file as mapped: from its lowest mapping's start to its highest mapping's end.
struct Module {
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    std::string name;  // the path's last part
    std::string path;
};

// The ELF files, each once; the executable's (its path is exePath) first, the others by base.
std::vector<Module> listModules(std::span<const Mapping> mappings, std::string_view exePath);

// One row of the map. Tens of thousands of them stand in a big process's map, so a row holds
// numbers only: a module is named by its place among the refresh's modules.
struct MapRegion {
    std::uint64_t number = 0;  // from 1, in walk order
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    RegionState state = RegionState::Free;
    RegionProtect protect = RegionProtect::None;
    RegionType type = RegionType::None;
    std::int32_t module = -1;  // the module that names an image region; -1 for none
    std::uint32_t heap = 0;    // the heap's number in the heaps' order, from 1; 0 for none
    bool closing = false;      // ends the walk where no region can be described, at `address`

    bool operator==(const MapRegion&) const = default;
};

// The row of one mapping, numbered `number`. An image region is named after the first module
// that holds all of it; the heap cell numbers the first heap whose identifier lies in it.
MapRegion mappingRegion(std::size_t number, const Mapping& mapping, std::span<const Module> modules,
                        std::span<const std::uint64_t> heapIds);

// The row of the free region from start to end.
MapRegion freeRegion(std::size_t number, std::uint64_t start, std::uint64_t end,
                     std::span<const std::uint64_t> heapIds);

// The row that ends the walk at `address`, where no region can be described: the top of user
// space, or 0 when the mappings could not be read.
MapRegion closingMapRegion(std::size_t number, std::uint64_t address);

// The walk of the mappings into rows, done in pieces so that a big address space can be walked
// with other work between them.
struct RegionWalk {
    std::vector<Mapping> mappings;  // ascending, below top
    std::uint64_t top = 0;          // 0 when the mappings could not be read
    std::size_t nextMapping = 0;
    std::uint64_t at = 0;  // where the next region starts
    bool ended = true;

    // Starts the walk from address 0 over `mappings` as they stand.
    void restart(std::uint64_t userSpaceTop) {
        top = userSpaceTop;
        nextMapping = 0;
        at = 0;
        ended = false;
    }
};

// Appends up to `most` more rows to rows, numbered on from the rows there; true once the walk has
// ended with its closing row.
bool continueRegionWalk(RegionWalk& walk, std::size_t most, std::span<const Module> modules,
                        std::span<const std::uint64_t> heapIds, std::vector<MapRegion>& rows);

}  // namespace tarnel
