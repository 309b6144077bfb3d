#include "engine/watchlog/WatchLogFile.h"

#include "engine/watchlog/WatchLogFormat.h"

namespace tarnel {

namespace {

void writeRecords(OutputFile& file, std::span<const SampleRecord> records, std::int32_t& row) {
    for (const SampleRecord& r : records) {
        char* line = file.reserve(kLogLineMax);
        if (line == nullptr) {
            return;
        }
        file.commit(formatLogLine(r, row++, line));
    }
}

}  // namespace

FileWriteResult writeWatchLog(const std::string& path, std::string_view modulePath,
                              const LogRing& ring) {
    OutputFile file(path);
    const auto position = static_cast<std::size_t>(ring.position);
    // A history holds the records of one watch: a tree's, or one process's.
    const bool empty = !ring.wrapped && position == 0;
    file.append(logHead(modulePath, empty
                                        ? LogColumns::OneProcess
                                        : logColumnsOf(ring.records[ring.wrapped ? position : 0])));

    std::int32_t row = 1;
    if (ring.wrapped) {
        writeRecords(file, ring.records.subspan(position), row);
    }
    writeRecords(file, ring.records.first(position), row);
    return file.finish();
}

}  // namespace tarnel
