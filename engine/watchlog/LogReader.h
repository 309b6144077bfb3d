// Opens a watch log from a file: read in pieces, on the caller's thread or on a thread of its
// own that hands over rows as they come, with progress and a cancel. The file is opened for
// reading only and never written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/watchlog/LogParser.h"
#include "engine/watchlog/LogTable.h"

namespace tarnel {

enum class LogLoadStatus {
    Reading,
    Done,       // the whole file is read; notes() may tell of a row cut short or broken
    Refused,    // not a watch log, or the file cannot be read: nothing of it opens
    Cancelled,  // cancel() came first: the rows so far stand
};

struct LogLoadProgress {
    LogLoadStatus status = LogLoadStatus::Reading;
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesTotal = 0;  // the file's size when it was opened
};

// How reading ended, for the user: why the file was refused, or what was left out.
struct LogLoadOutcome {
    std::optional<std::string> refusal;  // "line 1, column 1: not a Tarnel log: ..."
    std::vector<std::string> notes;      // a last row cut short, a row that broke the format
};

// The log's text read back from the file, opened again for each line.
class FileLogText final : public LogText {
  public:
    explicit FileLogText(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> lineAt(std::uint64_t offset) const override;

  private:
    std::string path_;
};

struct LogReadResult {
    std::optional<LogTable> table;  // none when refused
    LogLoadOutcome outcome;
};

// Reads the whole file on this thread.
LogReadResult readLogFile(const std::string& path);

// Reads the file on a thread of its own. The owner polls: each poll moves the rows read since
// into the table, which the owner's thread alone touches.
class LogLoader {
  public:
    // wake, when given, is called on the reading thread each time new rows or the end can be
    // polled (to post an event to the window); of the loader it may call cancel() alone.
    explicit LogLoader(std::string path, std::function<void()> wake = {});
    ~LogLoader();  // cancels and waits for the thread
    LogLoader(const LogLoader&) = delete;
    LogLoader& operator=(const LogLoader&) = delete;

    // Moves the rows read so far into table, which the first poll with a head (re)creates.
    LogLoadProgress poll(std::optional<LogTable>& table);
    // Stops reading soon; the rows read so far can still be polled.
    void cancel() { cancelled_ = true; }
    // Once poll says the reading ended.
    const LogLoadOutcome& outcome() const { return outcome_; }

  private:
    void run();

    std::string path_;
    std::function<void()> wake_;
    std::atomic<bool> cancelled_{false};

    std::mutex mutex_;
    std::optional<LogHead> head_;  // handed over by the first poll after it is read
    std::vector<LogChunk> chunks_;
    LogLoadProgress progress_;
    LogLoadOutcome sharedOutcome_;
    bool headTaken_ = false;

    LogLoadOutcome outcome_;
    std::thread thread_;
};

}  // namespace tarnel
