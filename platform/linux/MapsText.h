// /proc/PID/maps as mapping records. Pure: the only look into the process is the caller's check of
// a file's first bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/AddressSpace.h"

namespace tarnel::linux_platform {

// The top of user space with 4-level paging; [vsyscall] lies above it.
inline constexpr std::uint64_t kUserSpaceTop = 0x7ffffffff000;

// Each mapping that lies below the top, ascending, given to visit in one record reused from line
// to line, until visit returns false; false when a line is not in maps form or the lines overlap
// or are out of order. A file mapping's backing is File until markImages looks at it.
bool visitMaps(std::string_view text, const std::function<bool(const Mapping&)>& visit);

// As visitMaps, every mapping into out (its records and their paths' storage reused); out is
// empty when the text is not sound.
bool parseMaps(std::string_view text, std::vector<Mapping>& out);

// Whether the bytes at a mapping's start are an ELF file's magic.
using ElfProbe = std::function<bool(std::uint64_t address)>;

// Gives every mapping of a file whose offset-0 mapping passes the probe (asked once per file) the
// backing ElfFile.
void markImages(std::vector<Mapping>& mappings, const ElfProbe& startsWithElfMagic);

}  // namespace tarnel::linux_platform
