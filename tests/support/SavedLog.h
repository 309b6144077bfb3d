// Watch logs written by the program's own writer for tests that read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/watchlog/WatchLogFile.h"
#include "tests/support/FilledRecord.h"

namespace tarnel::test {

// n records a second apart from start, each told apart by its memory usage, CPU at 10 %.
inline std::vector<SampleRecord> steadyRecords(std::size_t n, std::int64_t start = 1772841902) {
    std::vector<SampleRecord> out(n, filledRecord());
    for (std::size_t i = 0; i < n; ++i) {
        SampleRecord& r = out[i];
        r.time = start + static_cast<std::int64_t>(i);
        r.cpuKernel = 4;
        r.cpuUser = 6;
        r.memUsage = 1000000 + static_cast<std::int64_t>(i % 1000) * 4096;
        r.perfDiskRead = 1048576.0 * static_cast<double>(i % 17) / 8;
    }
    return out;
}

// Saved as the window's Save writes it; false when it could not be.
inline bool saveLog(const std::string& path, const std::vector<SampleRecord>& records) {
    return writeWatchLog(path, "/usr/bin/busy",
                         LogRing{records, static_cast<std::int32_t>(records.size()), false})
        .ok();
}

}  // namespace tarnel::test
