// /proc/PID/maps and what the address-space inspection makes of it: regions, their state,
// protection and type, and the modules. Pure: the only look into the process is the caller's check
// of a file's first bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/MemoryRecords.h"

namespace tarnel::linux_platform {

// The top of user space with 4-level paging; [vsyscall] lies above it.
inline constexpr std::uint64_t kUserSpaceTop = 0x7ffffffff000;
inline constexpr std::uint64_t kPageSize = 4096;

// One line of maps.
struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    std::uint64_t device = 0;  // major << 32 | minor
    std::uint64_t inode = 0;   // 0 for anonymous memory
    std::string_view path;     // as maps shows it, " (deleted)" included; within the parsed text
    bool read = false;
    bool write = false;
    bool execute = false;
    bool shared = false;
    bool image = false;  // set by markImages

    bool fileBacked() const { return inode != 0; }
};

// The mappings that lie below the top, ascending, into out (reused); false when a line is not in
// maps form or the lines overlap or are out of order.
bool parseMaps(std::string_view text, std::vector<Mapping>& out);

// Whether the bytes at a mapping's start are an ELF file's magic.
using ElfProbe = std::function<bool(std::uint64_t address)>;

// Marks the mappings of executable files (all mappings of a file whose offset-0 mapping passes
// the probe, asked once per file) and the [vdso] as images.
void markImages(std::vector<Mapping>& mappings, const ElfProbe& startsWithElfMagic);

// A stretch of the address space with one state, protection and type.
struct Region {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t state = 0;
    std::uint32_t protect = 0;
    std::uint32_t type = 0;

    bool operator==(const Region&) const = default;
};

// The regions that tile 0 to the top: each mapping, and the gaps between them as free regions.
void tileRegions(const std::vector<Mapping>& mappings, std::vector<Region>& out);

// The images grouped by file: base the lowest start, size up to the highest end; the file whose
// path is exePath first, the others by base.
std::vector<MODULEENTRY32> listModules(const std::vector<Mapping>& mappings,
                                       std::string_view exePath, std::uint32_t pid);

}  // namespace tarnel::linux_platform
