// The record's line per sample on standard output, aligned under a title line that repeats
// every 20 lines, as vmstat and pidstat do. Byte counts are grouped with ",".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/watch/SampleRecord.h"

namespace tarnel::record {

inline constexpr std::int64_t kLinesPerTitle = 20;

// Room for the longest line.
inline constexpr std::size_t kLiveLineMax = 256;

// The title line, "\n" included; a tree's names the count of its processes last.
std::string_view liveTitle(bool tree = false);

// Writes the line of sample number row (from 1) into out (kLiveLineMax bytes), "\n" included,
// and returns its length; a record of a tree (a processCount above 0) ends with the count. The
// time is the local time of the process's time zone. Allocates nothing.
std::size_t formatLiveLine(const SampleRecord& record, std::int64_t row, char* out);

// Whether the title goes before sample number row.
inline bool titleBefore(std::int64_t row) {
    return (row - 1) % kLinesPerTitle == 0;
}

}  // namespace tarnel::record
