// Reads a watch log as it comes, piece by piece: the head (the process line, the empty line and
// the column titles), then one row per line, each cell kept as a number. Pure: bytes in, rows and
// problems out, so the file reader, the tests and the fuzzer share it.
//
// Every version this program wrote reads: CRLF or LF line ends, "." or "," as the decimal point,
// thousands grouped with ",", "." or a space, a process path that once went out raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/watchlog/LogColumns.h"

namespace tarnel {

// Where reading failed: lines and columns count from 1, columns in bytes of the line.
struct LogProblem {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::string message;
};

// "line 3, column 1: <message>".
std::string logProblemText(const LogProblem& problem);

struct LogHead {
    std::string processPath;         // as line 1 has it, after "Process" and the tab
    std::vector<LogColumn> columns;  // every column of the file: "No.", "Date/Time", quantities
};

// Column 0 is "No." and column 1 "Date/Time" in every log.
inline constexpr std::size_t kLogRowNumberColumn = 0;
inline constexpr std::size_t kLogDateTimeColumn = 1;

// Rows ready to be kept, in file order.
struct LogChunk {
    std::size_t columnCount = 0;
    // Row after row, every cell as an integer of 10^-decimals of its column; "Date/Time" as
    // seconds since 1970-01-01 00:00 UTC, the calendar time read in the local time zone.
    std::vector<std::int64_t> cells;
    // Each row's place on the time axis in milliseconds, never going back: rows that share a
    // second are spread evenly across it, a time earlier than the row before stays at that row's.
    std::vector<std::int64_t> axisMs;
    std::vector<std::uint64_t> offsets;  // where each row's line starts in the file
    // 1 where the row follows a gap: time that jumped well past the cycle or went back, row
    // numbers that do not continue, or a second log appended to the first.
    std::vector<std::uint8_t> breakBefore;

    std::size_t rows() const { return axisMs.size(); }
    std::int64_t cell(std::size_t row, std::size_t column) const {
        return cells[row * columnCount + column];
    }
    void clear();
};

class LogParser {
  public:
    // The next bytes of the file. Complete lines are read; rows go into out once their place on
    // the time axis is known, which for the last second read waits for a later row or finish().
    void feed(std::string_view bytes, LogChunk& out);
    // The file ended here. A last line without its line end is a row cut short: left out, with
    // a note.
    void finish(LogChunk& out);

    // Null until the title line was read.
    const LogHead* head() const { return titlesRead_ ? &*head_ : nullptr; }
    // The file is not a watch log: nothing of it is shown. problem() says where it failed.
    bool refused() const { return refused_; }
    // Why reading stopped: the file is not a log, or a row broke the format (the rows before it
    // stand).
    const std::optional<LogProblem>& problem() const { return problem_; }
    // The line of a last row cut short, once finish() found one.
    std::optional<std::int64_t> cutShortLine() const { return cutShortLine_; }
    // Reading goes on: neither refused nor stopped at a broken row.
    bool reading() const { return !problem_; }
    std::int64_t rowsRead() const { return rowsRead_; }
    std::int64_t linesRead() const { return line_; }

  private:
    void line(std::string_view text, std::uint64_t offset, LogChunk& out);
    void headLine(std::string_view text);
    void row(std::string_view text, std::uint64_t offset, LogChunk& out);
    void refuse(std::int64_t column, std::string message);
    void settle(LogChunk& out);
    std::optional<std::int64_t> localSeconds(int year, int month, int day, int hour, int minute,
                                             int second);

    enum class Stage { Process, Empty, Titles, Rows, RepeatEmpty, RepeatTitles };

    Stage stage_ = Stage::Process;
    std::string carry_;  // the start of a line not yet ended
    std::uint64_t carryOffset_ = 0;
    std::uint64_t offset_ = 0;  // bytes fed so far
    std::int64_t line_ = 0;     // lines read so far
    std::optional<LogHead> head_;
    std::string titleLine_;
    bool titlesRead_ = false;
    bool refused_ = false;
    std::optional<LogProblem> problem_;
    std::optional<std::int64_t> cutShortLine_;
    std::int64_t rowsRead_ = 0;

    // Rows of the latest second, held until it is known how many share it.
    std::vector<std::int64_t> pendingCells_;
    std::vector<std::uint64_t> pendingOffsets_;
    std::optional<std::int64_t> pendingSecond_;
    bool pendingBreak_ = false;
    bool breakNext_ = false;  // a second log was appended: its first row follows a gap

    std::optional<std::int64_t> lastSecond_;
    std::optional<std::int64_t> lastRowNumber_;
    std::int64_t lastAxisMs_ = 0;
    std::int64_t cycleSumMs_ = 0;  // steps between rows of one run, for the usual cycle
    std::int64_t cycleSteps_ = 0;
    std::size_t lastRunRows_ = 0;

    // The latest hour converted to seconds, the same for the next few thousand rows.
    std::int64_t hourKey_ = -1;
    std::int64_t hourSeconds_ = 0;
};

}  // namespace tarnel
