/*
 * Turns a process's mappings into map rows. listModules groups the ELF-file mappings into modules,
 * with the executable first. mappingRegion, freeRegion and closingMapRegion each build one row.
 * continueRegionWalk moves through the address space in batches, keeping its place in the
 * RegionWalk (`at`, `nextMapping`, `ended`) so that the map can grow a few rows per call. It
 * writes a gap row before each mapping that starts past `at`, and a closing row once it reaches
 * `top`.
 */
#include "inspector/core/RegionTable.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/TextCopy.h"

namespace tarnel {

namespace {

// A vDSO counts as an image. Anything backed by a file, or any shared anonymous memory, counts as
// mapped; everything else is private.
RegionType typeOf(Backing backing) {
    switch (backing) {
        case Backing::ElfFile:
        case Backing::Vdso:
            return RegionType::Image;
        case Backing::File:
        case Backing::SharedAnonymous:
            return RegionType::Mapped;
        case Backing::PrivateAnonymous:
        case Backing::Heap:
        case Backing::Stack:
        case Backing::Special:
            break;
    }
    return RegionType::Private;
}

RegionProtect protectOf(const Mapping& m) {
    // Copy-on-write applies only to a private mapping of a file. A writable private anonymous
    // mapping reads "Read & Write".
    const bool copyOnWrite = m.fileBacked() && !m.shared;
    if (m.execute) {
        if (m.write) {
            return copyOnWrite ? RegionProtect::ExecuteWriteCopy : RegionProtect::ExecuteReadWrite;
        }
        return m.read ? RegionProtect::ExecuteRead : RegionProtect::Execute;
    }
    if (m.write) {
        return copyOnWrite ? RegionProtect::WriteCopy : RegionProtect::ReadWrite;
    }
    // mappingRegion calls this only when some access bit is set, so with neither write nor
    // execute, read is set here.
    return RegionProtect::ReadOnly;
}

// Compared without forming an end address, which could wrap past the top of the address space.
bool holds(const Module& module, std::uint64_t address, std::uint64_t size) {
    if (address < module.base) {
        return false;
    }
    const std::uint64_t offset = address - module.base;
    // Example: base 0x1000, size 0x3000, region 0x3000 of size 0x1000. The offset is 0x2000, which
    // is at most 0x3000, and 0x1000 fits in the 0x1000 left, so the module holds it.
    return offset <= module.size && size <= module.size - offset;
}

std::uint32_t heapNumber(std::uint64_t address, std::uint64_t size,
                         std::span<const std::uint64_t> heapIds) {
    for (std::size_t j = 0; j < heapIds.size(); ++j) {
        // Unsigned subtraction makes an identifier below `address` wrap to a huge value, so one
        // comparison tests address <= id < address + size. For address 0x5000 and size 0x1000, id
        // 0x5800 gives 0x800 and matches, while 0x4000 wraps and misses.
        if (heapIds[j] - address < size) {
            // The first identifier inside the region wins, numbered from 1; 0 means none.
            return static_cast<std::uint32_t>(j + 1);
        }
    }
    return 0;
}

}  // namespace

std::vector<Module> listModules(std::span<const Mapping> mappings, std::string_view exePath) {
    std::vector<Module> modules;
    std::unordered_map<FileId, std::size_t, FileIdHash> index;
    std::optional<std::size_t> exe;
    for (const Mapping& m : mappings) {
        if (m.backing != Backing::ElfFile) {
            continue;
        }
        // Only the first mapping of a file adds a module and fixes its index and base; later
        // mappings of the same file only reach the update below.
        const auto [at, added] = index.try_emplace(fileIdOf(m), modules.size());
        if (added) {
            Module& module = modules.emplace_back();
            module.base = m.start;
            module.name = baseNameOf(m.path);
            module.path = m.path;
            if (m.path == exePath) {
                exe = at->second;
            }
        }
        // Mappings come in ascending order, so the first is the base and the last the end.
        Module& module = modules[at->second];
        // The size runs from the base to the end of the file's latest mapping, so gaps between its
        // mappings count toward the module.
        module.size = m.end - module.base;
    }
    if (exe) {
        const auto first = modules.begin() + static_cast<std::ptrdiff_t>(*exe);
        // Moves the executable's module to the front and keeps the others in first-seen order. A
        // row's `module` index refers to this returned order. With no exact path match, the order
        // stays first-seen.
        std::rotate(modules.begin(), first, first + 1);
    }
    return modules;
}

MapRegion mappingRegion(std::size_t number, const Mapping& mapping, std::span<const Module> modules,
                        std::span<const std::uint64_t> heapIds) {
    MapRegion row;
    row.number = number;
    row.address = mapping.start;
    row.size = mapping.end - mapping.start;
    row.type = typeOf(mapping.backing);
    // A mapping with no access bits is reserved, and its protection is left unset.
    if (!mapping.read && !mapping.write && !mapping.execute) {
        row.state = RegionState::Reserve;
    } else {
        row.state = RegionState::Commit;
        row.protect = protectOf(mapping);
    }
    if (row.type == RegionType::Image) {
        // A region gets the first module that holds all of it; a region that crosses a module's
        // bounds gets none and later reads "Image".
        const auto holder = std::find_if(modules.begin(), modules.end(), [&](const Module& m) {
            return holds(m, row.address, row.size);
        });
        if (holder != modules.end()) {
            row.module = static_cast<std::int32_t>(holder - modules.begin());
        }
    }
    row.heap = heapNumber(row.address, row.size, heapIds);
    return row;
}

MapRegion freeRegion(std::size_t number, std::uint64_t start, std::uint64_t end,
                     std::span<const std::uint64_t> heapIds) {
    MapRegion row;
    row.number = number;
    row.address = start;
    row.size = end - start;
    // Only the number, extent and heap are set; state, type and protection keep their defaults.
    row.heap = heapNumber(row.address, row.size, heapIds);
    return row;
}

MapRegion closingMapRegion(std::size_t number, std::uint64_t address) {
    MapRegion row;
    row.number = number;
    row.address = address;
    row.closing = true;
    return row;
}

bool continueRegionWalk(RegionWalk& walk, std::size_t most, std::span<const Module> modules,
                        std::span<const std::uint64_t> heapIds, std::vector<MapRegion>& rows) {
    // Each call adds at most `most` rows and stops early once the closing row is written. A call
    // after the end adds nothing and returns true.
    for (std::size_t n = 0; n < most && !walk.ended; ++n) {
        // Numbers continue from the rows already present, so every call must be given the same
        // vector.
        const std::size_t number = rows.size() + 1;
        const Mapping* next =
            walk.nextMapping < walk.mappings.size() ? &walk.mappings[walk.nextMapping] : nullptr;
        const std::uint64_t gapEnd = next != nullptr ? next->start : walk.top;
        // A gap is emitted before the mapping that ends it. Example: at 0, one mapping [0x1000,
        // 0x2000) and top 0x3000 give a free row 0–0x1000, the mapping's row, a free row
        // 0x2000–0x3000, then a closing row at 0x3000.
        if (walk.at < gapEnd) {
            rows.push_back(freeRegion(number, walk.at, gapEnd, heapIds));
            walk.at = gapEnd;
        } else if (next != nullptr) {
            rows.push_back(mappingRegion(number, *next, modules, heapIds));
            walk.at = next->end;
            ++walk.nextMapping;
        } else {
            // The closing row sits at the address where the walk stopped.
            rows.push_back(closingMapRegion(number, walk.at));
            walk.ended = true;
        }
    }
    return walk.ended;
}

}  // namespace tarnel
