// Parsers of the machine-wide kernel text files, and the locale the environment names. Pure: the
// parsers take the text read and give its values, or nullopt when the text is empty, cut short or
// not in the expected form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/MachineSample.h"

namespace tarnel::linux_platform {

std::optional<MemoryKb> parseMeminfo(std::string_view text);

// The all-processor "cpu" line, the first of /proc/stat; fields after idle that an older kernel
// does not print are 0.
std::optional<CpuTicks> parseCpuLine(std::string_view statText);

// One line of /proc/diskstats.
struct DiskLine {
    std::string_view name;
    std::uint64_t sectorsRead = 0;
    std::uint64_t sectorsWritten = 0;
    std::uint64_t ioTicksMs = 0;  // time with I/O in flight
};
std::optional<DiskLine> parseDiskstatsLine(std::string_view line);

std::optional<PagingCounts> parseVmstat(std::string_view text);

// The first "cpu MHz" of /proc/cpuinfo (processor 0's), rounded.
std::optional<std::uint32_t> parseCpuinfoMhz(std::string_view text);

// A single number file such as a cpufreq frequency in kHz.
std::optional<std::uint64_t> parseNumberFile(std::string_view text);

// The user's locale, as the C library chooses the one that governs character types.
// LC_ALL, else LC_CTYPE, else LANG, the first that is set and not empty; "C" when none is.
std::string_view characterLocaleName(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace tarnel::linux_platform
