// /proc/PID/maps and what is made of it: mapping records, ELF files, the map's rows that tile the
// address space and the modules.
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "inspector/core/RegionTable.h"
#include "platform/linux/MapsText.h"

using tarnel::fuzz::require;
using tarnel::linux_platform::kUserSpaceTop;

namespace {

// Starting at address 0, every row except the last must begin where the one before it ended, have
// a size and not be closing; the last row must close at kUserSpaceTop.
void checkRows(const std::vector<tarnel::MapRegion>& rows) {
    std::uint64_t at = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        require(rows[i].address == at && rows[i].size > 0 && !rows[i].closing,
                "rows follow each other without gap");
        at += rows[i].size;
    }
    // !rows.empty() is tested first, so back() is never called on an empty vector.
    require(!rows.empty() && rows.back().closing && rows.back().address == kUserSpaceTop &&
                at == kUserSpaceTop,
            "rows reach the top of user space and close there");
}

void checkModules(const std::vector<tarnel::Module>& modules,
                  const std::vector<tarnel::Mapping>& mappings) {
    for (const tarnel::Module& module : modules) {
        require(module.size > 0, "a module has a size");
        // Because the mappings were checked to rise in order, the end of the last one is the
        // highest address; this is called only when there is at least one mapping.
        require(module.base + module.size <= mappings.back().end,
                "a module lies among the mappings");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is needed for elfBits, and an empty input has no first byte.
    if (size == 0) {
        return 0;
    }
    // The first byte says which mappings' files start with the ELF magic.
    const std::uint8_t elfBits = data[0];
    const std::string_view text = tarnel::fuzz::textOf(data + 1, size - 1);
    tarnel::RegionWalk walk;
    // A text that parseMaps rejects ends the run before any check is made.
    if (!tarnel::linux_platform::parseMaps(text, walk.mappings)) {
        return 0;
    }
    std::uint64_t previousEnd = 0;
    for (const tarnel::Mapping& m : walk.mappings) {
        // Each mapping must start at or after the end of the one before it, have at least one byte
        // and end at or below the top.
        require(m.start >= previousEnd && m.start < m.end && m.end <= kUserSpaceTop,
                "mappings ascend below the top without overlap");
        previousEnd = m.end;
    }
    tarnel::linux_platform::markImages(walk.mappings, [elfBits](std::uint64_t address) {
        // Address bits 12 to 14 select one of the eight bits of elfBits, so mappings on nearby 4
        // KiB pages get different answers: an address of 0x3000 reads bit 3.
        return ((elfBits >> ((address >> 12) & 7)) & 1) != 0;
    });
    std::vector<tarnel::Module> modules;
    if (!walk.mappings.empty()) {
        modules = tarnel::listModules(walk.mappings, walk.mappings.front().path);
        checkModules(modules, walk.mappings);
    }
    walk.restart(kUserSpaceTop);
    std::vector<tarnel::MapRegion> rows;
    tarnel::continueRegionWalk(walk, SIZE_MAX, modules, {}, rows);
    checkRows(rows);
    return 0;
}
