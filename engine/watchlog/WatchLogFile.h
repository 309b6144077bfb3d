// Writes the whole sample history as the watch log file: the process line, the empty line, the
// titles and one line per record, oldest first; a tree's history with its Processes column. The
// file is created or emptied.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/watch/SampleRecord.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "platform/files/OutputFile.h"

namespace tarnel {

// The history's ring as the log reads it.
struct LogRing {
    std::span<const SampleRecord> records;  // every slot of the ring
    std::int32_t position = 0;              // the next slot to be written, within records
    bool wrapped = false;                   // every slot holds a record; the oldest is at position
};

// Success only when every byte reached the file and it closed cleanly. Saved as OutputFile saves:
// after a failed write a file saved safely is as it was, one written in place keeps what was
// written before it. The history of a tree's watch is saved with its Processes column (Tree).
FileWriteResult writeWatchLog(const std::string& path, std::string_view modulePath,
                              const LogRing& ring, LogColumns columns = LogColumns::OneProcess);

}  // namespace tarnel
