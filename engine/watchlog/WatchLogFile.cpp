/*
 * Writes the head, then each record of the ring oldest first, numbered from 1, each line formatted
 * straight into room reserved in the OutputFile.
 */
#include "engine/watchlog/WatchLogFile.h"

#include "engine/watchlog/WatchLogFormat.h"

namespace tarnel {

namespace {

void writeRecords(OutputFile& file, std::span<const SampleRecord> records, std::int32_t& row) {
    for (const SampleRecord& r : records) {
        char* line = file.reserve(kLogLineMax);
        // A failed reservation ends the writing of the remaining records.
        if (line == nullptr) {
            return;
        }
        file.commit(formatLogLine(r, row++, line));
    }
}

}  // namespace

FileWriteResult writeWatchLog(const std::string& path, std::string_view modulePath,
                              const LogRing& ring, LogColumns columns) {
    OutputFile file(path);
    file.append(logHead(modulePath, columns));

    std::int32_t row = 1;
    const auto position = static_cast<std::size_t>(ring.position);
    // A wrapped ring's oldest records start at position, so the tail is written before the head.
    if (ring.wrapped) {
        writeRecords(file, ring.records.subspan(position), row);
    }
    writeRecords(file, ring.records.first(position), row);
    return file.finish();
}

}  // namespace tarnel
