// The hexadecimal dump: lines of sixteen bytes, each with its address, the bytes in hexadecimal
// and as characters, under a header whose columns stand over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel {

// Bytes read and shown per dump at most.
inline constexpr std::size_t kDumpLimit = 65536;

// Digits of every address label of the dump of `count` bytes from `address`: eight, or as many
// as its widest label needs, so that all lines of one dump keep their columns.
int dumpLabelDigits(std::uint64_t address, std::size_t count);

// The pixels a dump line may take at most under the user's locale (its name, as
// "ja_JP.UTF-8"): Japanese fonts draw their fixed-width faces smaller.
int dumpCellHeight(std::string_view characterLocale);

// The header line over a dump whose labels have `digits` digits.
std::string dumpHeaderText(int digits);

// Replaces text with the dump of `count` bytes read from `address`, each line ending in "\r\n",
// followed by "... < 64kB" when `clipped`. Reuses text's storage: once it has held a dump of
// kDumpLimit bytes, no further dump allocates.
void FormatDumpText(const std::uint8_t* bytes, std::size_t count, std::uint64_t address,
                    bool clipped, std::string& text);

}  // namespace tarnel
