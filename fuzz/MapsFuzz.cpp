// /proc/PID/maps and what is made of it: mappings, images, the regions that tile the address
// space and the modules.
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/linux/MapsText.h"

using namespace tarnel::linux_platform;
using tarnel::MODULEENTRY32;
using tarnel::fuzz::require;

namespace {

void checkTiling(const std::vector<Region>& regions) {
    std::uint64_t at = 0;
    for (const Region& r : regions) {
        require(r.start == at && r.start < r.end, "regions follow each other without gap");
        at = r.end;
    }
    require(at == kUserSpaceTop, "regions reach the top of user space");
}

void checkModules(const std::vector<MODULEENTRY32>& modules, const std::vector<Mapping>& mappings) {
    for (const MODULEENTRY32& module : modules) {
        require(module.modBaseSize > 0, "a module has a size");
        require(module.szModule[sizeof module.szModule - 1] == '\0' &&
                    module.szExePath[sizeof module.szExePath - 1] == '\0',
                "module names end inside their fields");
        require(module.modBaseAddr + module.modBaseSize <= mappings.back().end,
                "a module lies among the mappings");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says which mappings' files start with the ELF magic.
    const std::uint8_t elfBits = data[0];
    const std::string_view text = tarnel::fuzz::textOf(data + 1, size - 1);
    std::vector<Mapping> mappings;
    if (!parseMaps(text, mappings)) {
        return 0;
    }
    std::uint64_t previousEnd = 0;
    for (const Mapping& m : mappings) {
        require(m.start >= previousEnd && m.start < m.end && m.end <= kUserSpaceTop,
                "mappings ascend below the top without overlap");
        previousEnd = m.end;
    }
    markImages(mappings, [elfBits](std::uint64_t address) {
        return ((elfBits >> ((address >> 12) & 7)) & 1) != 0;
    });
    std::vector<Region> regions;
    tileRegions(mappings, regions);
    checkTiling(regions);
    if (!mappings.empty()) {
        const auto modules = listModules(mappings, mappings.front().path, 42);
        checkModules(modules, mappings);
    }
    return 0;
}
