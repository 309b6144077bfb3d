/*
 * Streams a watch log through three stages: a line splitter, a head state machine and a row
 * reader. feed cuts bytes into lines, carrying a line split across pieces. line sends each line to
 * headLine or row by stage, and row turns each cell into an integer by its column's kind. Rows
 * wait in pending buffers until their second is known to be complete; settle then moves them into
 * the caller's chunk with axis times and gap marks. The first problem stops all reading, and
 * finish must come last so that the rows still pending are flushed.
 */
#include "engine/watchlog/LogParser.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "engine/watch/CycleSetting.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "platform/ShownText.h"

namespace tarnel {

namespace {

// The ceiling every parsed magnitude saturates at, so long runs of digits never overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends the digits of s to v, saturating; false when s holds anything else.
bool addDigits(std::string_view s, std::int64_t& v) {
    // Before each step, the test v > (kMax - d) / 10 means v * 10 + d would pass kMax, so v sticks
    // at kMax for every later digit. When it returns false, the digits before the bad character
    // are already added. An empty s returns true and leaves v unchanged.
    for (char c : s) {
        if (!isDigit(c)) {
            return false;
        }
        const int d = c - '0';
        v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
    }
    return true;
}

// The thousands separators of the locales a log may have been written in.
constexpr std::string_view kGroupSeparators[] = {",", ".", " ", "'", "\xC2\xA0", "\xE2\x80\xAF"};

// Where a cell stops being a number, or none.
struct Number {
    // The byte index within the cell where parsing failed; when it is set, value is 0 and the cell
    // is rejected.
    std::int64_t value = 0;
    std::optional<std::size_t> badAt;
};

Number failedAt(std::size_t at) {
    return {0, at};
}

// "%d": an optional minus and digits.
Number integerCell(std::string_view s) {
    const bool negative = s.starts_with('-');
    const std::string_view digits = negative ? s.substr(1) : s;
    std::int64_t v = 0;
    // An empty cell or a lone "-" fails at the cell's end.
    if (digits.empty()) {
        return failedAt(s.size());
    }
    // Example: "-12x" gives the digits "12x". The 'x' is at index 2 of digits and is reported as
    // 3, its index in the whole cell.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (!isDigit(digits[i])) {
            return failedAt(i + (negative ? 1 : 0));
        }
    }
    // By now every character is a digit, so the result of addDigits is not needed. A huge run
    // saturates at kMax and negates to -kMax.
    addDigits(digits, v);
    return {negative ? -v : v, std::nullopt};
}

// "%0.Nf" in any locale: digits, then "." or "," and the decimals, kept at the column's scale,
// more decimals rounded half away from zero.
Number fixedCell(std::string_view s, int decimals) {
    const bool negative = s.starts_with('-');
    const std::size_t start = negative ? 1 : 0;
    // The first "." or "," after the sign is the decimal mark. So "1,234.5" leaves the fraction
    // "234.5", which fails at its second mark.
    const std::size_t mark = s.find_first_of(".,", start);
    const std::string_view whole =
        s.substr(start, mark == std::string_view::npos ? s.npos : mark - start);
    std::string_view fraction =
        mark == std::string_view::npos ? std::string_view() : s.substr(mark + 1);
    // A missing whole part, as in ".5" or "-", fails at the first byte after the sign.
    if (whole.empty()) {
        return failedAt(start);
    }
    std::int64_t v = 0;
    if (!addDigits(whole, v)) {
        return failedAt(
            start + static_cast<std::size_t>(std::find_if_not(whole.begin(), whole.end(), isDigit) -
                                             whole.begin()));
    }
    // A mark must be followed by at least one digit and nothing else, so "12." fails at index 3,
    // just past the mark.
    if (mark != std::string_view::npos) {
        const auto bad = std::find_if_not(fraction.begin(), fraction.end(), isDigit);
        if (fraction.empty() || bad != fraction.end()) {
            return failedAt(mark + 1 + static_cast<std::size_t>(bad - fraction.begin()));
        }
    }
    bool roundUp = false;
    // Appends exactly decimals fraction digits, padding with '0'. With 3 decimals, "2.5" gives
    // 2500, and "1.23456" gives 1234 before its fourth digit '5' rounds it to 1235. Rounding works
    // on the magnitude before the sign is applied, so "-0.0005" gives -1.
    for (int i = 0; i < decimals; ++i) {
        const char digit = static_cast<std::size_t>(i) < fraction.size()
                               ? fraction[static_cast<std::size_t>(i)]
                               : '0';
        addDigits(std::string_view(&digit, 1), v);
    }
    if (fraction.size() > static_cast<std::size_t>(decimals)) {
        roundUp = fraction[static_cast<std::size_t>(decimals)] >= '5';
    }
    // A saturated value is not rounded further and stays at kMax.
    if (roundUp && v < kMax) {
        ++v;
    }
    return {negative ? -v : v, std::nullopt};
}

// Thousands grouped: 1 to 3 digits, then groups of three after one separator used throughout;
// or plain digits.
Number groupedCell(std::string_view s) {
    const bool negative = s.starts_with('-');
    std::size_t i = negative ? 1 : 0;
    std::int64_t v = 0;
    std::size_t group = 0;
    std::string_view separator;
    bool grouped = false;
    const std::size_t first = i;
    while (i < s.size()) {
        if (isDigit(s[i])) {
            addDigits(s.substr(i, 1), v);
            ++group;
            ++i;
            continue;
        }
        const std::string_view rest = s.substr(i);
        std::string_view found;
        // Separators are tried in table order and the first matching prefix wins. A separator of
        // several bytes moves i by its full length.
        for (std::string_view g : kGroupSeparators) {
            if (rest.starts_with(g)) {
                found = g;
                break;
            }
        }
        // The leading group may hold 1 to 3 digits; every later group needs exactly 3, and each
        // separator must be the first one found. "1,234,567" gives 1234567. "1234,567" fails at
        // the comma because its leading group has 4 digits.
        const bool groupEnds = grouped ? group == 3 : group >= 1 && group <= 3;
        if (found.empty() || !groupEnds || (grouped && found != separator)) {
            return failedAt(i);
        }
        separator = found;
        grouped = true;
        group = 0;
        i += found.size();
    }
    // A cell that is empty or only a sign fails at its end, as does a last group short of three
    // digits, such as "1,23". Plain digits with no separator pass.
    if (i == first || (grouped && group != 3)) {
        return failedAt(s.size());
    }
    return {negative ? -v : v, std::nullopt};
}

// "year/month/day hour:minute:second", as "%d/%02d/%02d %02d:%02d:%02d" writes it.
struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads six numbers, each followed by its separator from kAfter and the last by the cell's end.
// The year takes 1 to 4 digits and every later field exactly 2, so a one-digit month fails. At
// most 4 digits are read per field, so a fifth year digit fails where a '/' is expected.
std::optional<CalendarTime> calendarCell(std::string_view s, std::size_t& badAt) {
    CalendarTime t;
    int* fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    constexpr char kAfter[] = {'/', '/', ' ', ':', ':', '\0'};
    std::size_t i = 0;
    for (std::size_t f = 0; f < 6; ++f) {
        const std::size_t start = i;
        int v = 0;
        while (i < s.size() && isDigit(s[i]) && i - start < 4) {
            v = v * 10 + (s[i] - '0');
            ++i;
        }
        const std::size_t width = i - start;
        if (width == 0 || (f > 0 && width != 2)) {
            badAt = i;
            return std::nullopt;
        }
        *fields[f] = v;
        if (kAfter[f] != '\0') {
            if (i >= s.size() || s[i] != kAfter[f]) {
                badAt = i;
                return std::nullopt;
            }
            ++i;
        }
    }
    // Anything after the seconds, even a space, rejects the cell.
    if (i != s.size()) {
        badAt = i;
        return std::nullopt;
    }
    return t;
}

}  // namespace

std::string logProblemText(const LogProblem& problem) {
    return "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) +
           ": " + problem.message;
}

// columnCount is left as it is; settle sets it again with every run it adds.
void LogChunk::clear() {
    cells.clear();
    axisMs.clear();
    offsets.clear();
    breakBefore.clear();
}

void LogParser::feed(std::string_view bytes, LogChunk& out) {
    // Once problem_ is set, later bytes are dropped unread and offset_ no longer advances.
    while (!bytes.empty() && reading()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            // A piece with no line end waits in carry_. carryOffset_ records where the line began,
            // but only when the line starts in this piece.
            if (carry_.empty()) {
                carryOffset_ = offset_;
            }
            carry_.append(bytes);
            offset_ += bytes.size();
            return;
        }
        const std::string_view piece = bytes.substr(0, end);
        // offset_ now points past the '\n', so the line began end + 1 bytes earlier. Example:
        // offset_ 100 with end 9 becomes 110, and the line starts at 100.
        offset_ += end + 1;
        bytes.remove_prefix(end + 1);
        if (carry_.empty()) {
            line(piece, offset_ - end - 1, out);
        } else {
            carry_.append(piece);
            // carry_ is cleared after the move because its emptiness is what signals that no line
            // is pending.
            const std::string whole = std::move(carry_);
            carry_.clear();
            line(whole, carryOffset_, out);
        }
    }
}

void LogParser::finish(LogChunk& out) {
    if (reading() && !carry_.empty()) {
        // An unended last row is dropped without being parsed. Its line number is one past the
        // lines read.
        if (stage_ == Stage::Rows) {
            cutShortLine_ = line_ + 1;
        } else {
            // A head without its line end is still a head; its rows are none.
            const std::string last = std::move(carry_);
            line(last, carryOffset_, out);
        }
        carry_.clear();
    }
    // A file that ends before any title line is refused here. With no lines at all, line_ becomes
    // 1 and the empty-file message is chosen.
    if (reading() && !titlesRead_) {
        ++line_;  // the line that is missing
        refuse(1, line_ == 1 ? "the file is empty, not a Tarnel log"
                             : "not a Tarnel log: the file ends before its column titles");
    }
    // Runs even after a problem, so rows accepted before a broken row still reach out.
    settle(out);
}

void LogParser::refuse(std::int64_t column, std::string message) {
    // Before the titles, a problem refuses the whole file. After them it only ends reading, and
    // the rows read so far stand. Setting problem_ is what makes reading() false.
    refused_ = !titlesRead_;
    problem_ = LogProblem{line_, column, std::move(message)};
}

void LogParser::line(std::string_view text, std::uint64_t offset, LogChunk& out) {
    // Every line counts, head lines included, so a problem's line is a line of the file. One
    // trailing '\r' is dropped for CRLF line ends.
    ++line_;
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    // In the Rows stage, only a line that starts with the process label goes back to the head
    // logic, as the start of an appended log.
    if (stage_ == Stage::Rows && !text.starts_with(kLogProcessLabel)) {
        row(text, offset, out);
        return;
    }
    headLine(text);
}

void LogParser::headLine(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    constexpr std::string_view kTitlesStart = "No.\tDate/Time";
    switch (stage_) {
        case Stage::Process:
            if (line_ == 1 && text.starts_with(kBom)) {
                text.remove_prefix(kBom.size());
            }
            if (!text.starts_with(kLogProcessLabel)) {
                refuse(1, "not a Tarnel log, which begins with \"Process\" and a tab");
                return;
            }
            head_.emplace();
            head_->processPath = std::string(text.substr(kLogProcessLabel.size()));
            stage_ = Stage::Empty;
            return;
        case Stage::Empty:
            if (text.empty()) {
                stage_ = Stage::Titles;
            } else if (head_->processPath.size() < 4096) {
                // An early version wrote the path raw: a line end in it continues the line.
                head_->processPath.push_back('\n');
                head_->processPath.append(text);
            } else {
                head_.reset();
                refuse(1, "not a Tarnel log: an empty line follows the process line");
            }
            return;
        case Stage::Titles: {
            // "No." and "Date/Time" must be whole titles, so the byte after them, if any, must be
            // a tab. This guarantees that columns 0 and 1 exist for every row.
            if (!text.starts_with(kTitlesStart) ||
                (text.size() > kTitlesStart.size() && text[kTitlesStart.size()] != '\t')) {
                head_.reset();
                refuse(1,
                       "not a Tarnel log: the column titles begin with \"No.\" and "
                       "\"Date/Time\"");
                return;
            }
            std::string_view rest = text;
            // Splits on tabs. With tab at npos, substr takes the rest, so the last title is kept;
            // a trailing tab adds an empty title.
            while (true) {
                const std::size_t tab = rest.find('\t');
                head_->columns.push_back(describeLogColumn(rest.substr(0, tab)));
                if (tab == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(tab + 1);
            }
            // Kept to compare, byte for byte, with the title line of an appended log.
            titleLine_ = std::string(text);
            titlesRead_ = true;
            stage_ = Stage::Rows;
            return;
        }
        case Stage::Rows:
            // The head of a second log appended to this one.
            stage_ = Stage::RepeatEmpty;
            return;
        case Stage::RepeatEmpty:
            if (!text.empty()) {
                refuse(1, "a process line inside the log is not followed by an empty line");
                return;
            }
            stage_ = Stage::RepeatTitles;
            return;
        case Stage::RepeatTitles:
            // Equal title lines mean equal columns, so appended rows keep the same cell stride in
            // pendingCells_.
            if (text != titleLine_) {
                refuse(1, "the column titles of an appended log differ from the first ones");
                return;
            }
            breakNext_ = true;
            stage_ = Stage::Rows;
            return;
    }
}

void LogParser::row(std::string_view text, std::uint64_t offset, LogChunk& out) {
    const std::vector<LogColumn>& columns = head_->columns;
    // This row's cells go after those of the rows still pending for the current second. cells
    // points into that space and is only valid until the next resize.
    const std::size_t firstCell = pendingCells_.size();
    pendingCells_.resize(firstCell + columns.size());
    std::int64_t* cells = pendingCells_.data() + firstCell;
    // Rows count from 1 among the data rows read, not among the lines of the file.
    const std::int64_t rowNumber = rowsRead_ + 1;
    auto broken = [&](std::size_t at, const std::string& what) {
        // Dropping only this row's cells leaves the pending rows for finish to settle. The
        // reported column is the 0-based byte index plus one.
        pendingCells_.resize(firstCell);
        refuse(static_cast<std::int64_t>(at) + 1,
               "row " + std::to_string(rowNumber) + " breaks the format: " + what +
                   (rowNumber > 1
                        ? "; the " + std::to_string(rowNumber - 1) + " rows before it are shown"
                        : ""));
    };

    std::size_t start = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // start passes the text's end only after a cell that ended without a tab. With 3 columns,
        // "1\t2" yields "1" and "2", then start is 4 against a size of 3, giving "2 cells of 3".
        if (start > text.size()) {
            broken(text.size(),
                   "it has " + std::to_string(c) + " cells of " + std::to_string(columns.size()));
            return;
        }
        const std::size_t tab = text.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? text.size() : tab;
        const std::string_view cell = text.substr(start, end - start);
        const LogColumn& column = columns[c];
        if (column.kind == LogCellKind::DateTime) {
            std::size_t badAt = 0;
            const auto t = calendarCell(cell, badAt);
            const auto seconds =
                t ? localSeconds(t->year, t->month, t->day, t->hour, t->minute, t->second)
                  : std::nullopt;
            if (!seconds) {
                // A malformed layout reports the byte where calendarCell stopped. A date that
                // parses but does not convert reports the cell's start.
                broken(start + (t ? 0 : badAt),
                       "\"" + column.title + "\" is no date and time: \"" + shownText(cell) + "\"");
                return;
            }
            cells[c] = *seconds;
        } else {
            const Number n = column.kind == LogCellKind::Integer ? integerCell(cell)
                             : column.kind == LogCellKind::Grouped
                                 ? groupedCell(cell)
                                 : fixedCell(cell, column.decimals);
            if (n.badAt) {
                broken(start + *n.badAt, "\"" + shownText(column.title) + "\" is no number: \"" +
                                             shownText(cell) + "\"");
                return;
            }
            cells[c] = n.value;
        }
        start = end + 1;
    }
    // If start is still within the text, the last expected cell ended at a tab and more follows.
    // The reported column is that tab's.
    if (start <= text.size()) {
        broken(start - 1, "it has more than " + std::to_string(columns.size()) + " cells");
        return;
    }
    ++rowsRead_;

    const std::int64_t second = cells[kLogDateTimeColumn];
    const std::int64_t number = cells[kLogRowNumberColumn];
    const bool numbersBreak = lastRowNumber_ && number != *lastRowNumber_ + 1;
    lastRowNumber_ = number;
    // A new second, a row number that does not follow the previous one, or an appended log starts
    // a new run. settle flushes the earlier run before this row's offset is pushed, so this row's
    // cells stay pending.
    if (!pendingSecond_ || second != *pendingSecond_ || numbersBreak || breakNext_) {
        // The rows before this one are complete: their second has ended.
        settle(out);
        pendingSecond_ = second;
        // The break flag belongs to the run this row starts and is read when that run settles.
        pendingBreak_ = numbersBreak || breakNext_;
        breakNext_ = false;
    }
    pendingOffsets_.push_back(offset);
}

void LogParser::settle(LogChunk& out) {
    const std::size_t n = pendingOffsets_.size();
    if (n == 0) {
        return;
    }
    const std::int64_t second = *pendingSecond_;
    bool gap = pendingBreak_;
    if (lastSecond_) {
        const std::int64_t stepMs = (second - *lastSecond_) * 1000;
        // The usual cycle from the rows so far; before any, the longest cycle a watch takes.
        const std::int64_t cycle = cycleSteps_ > 0 ? cycleSumMs_ / cycleSteps_ : kCycleMaxMs;
        // Example: a run of 2 rows followed 1000 ms later counts as 2 steps averaging 500 ms. With
        // that average, longest is max(1000, 2000) = 2000 ms; with a 5000 ms average it is
        // max(10000, 6500) = 10000 ms.
        const std::int64_t longest = std::max(2 * cycle, cycle + 1500);
        gap = gap || stepMs < 0 || stepMs > longest;
        if (!gap) {
            // Steps across a gap stay out of the average. cycleSteps_ grows by the rows of the run
            // the step leaves, which makes the average per row.
            cycleSumMs_ += stepMs;
            cycleSteps_ += static_cast<std::int64_t>(lastRunRows_);
        }
    }
    // The cells of the rows settled; a row of the next second may follow them.
    const auto settled = static_cast<std::ptrdiff_t>(n * head_->columns.size());
    out.columnCount = head_->columns.size();
    out.cells.insert(out.cells.end(), pendingCells_.begin(), pendingCells_.begin() + settled);
    out.offsets.insert(out.offsets.end(), pendingOffsets_.begin(), pendingOffsets_.end());
    for (std::size_t k = 0; k < n; ++k) {
        // Rows are spread over their second: 3 rows of second s land at s*1000 + 0, 333 and 666
        // ms.
        const std::int64_t at = second * 1000 + static_cast<std::int64_t>(k * 1000 / n);
        // Only the very first row keeps its own time; each later row takes the larger of its time
        // and the previous one, so the axis never goes back. lastSecond_ is checked too, because
        // out.axisMs is empty again after out is cleared.
        lastAxisMs_ = out.axisMs.empty() && !lastSecond_ ? at : std::max(lastAxisMs_, at);
        out.axisMs.push_back(lastAxisMs_);
        // Only the first row of a run carries the gap mark.
        out.breakBefore.push_back(k == 0 && gap ? 1 : 0);
    }
    // A time that went back is a break; the next step is measured from the latest time.
    lastSecond_ = lastSecond_ ? std::max(*lastSecond_, second) : second;
    lastRunRows_ = n;
    // Any cells past the settled rows belong to the row that began the next run, and they stay
    // pending.
    pendingCells_.erase(pendingCells_.begin(), pendingCells_.begin() + settled);
    pendingOffsets_.clear();
    pendingSecond_.reset();
    pendingBreak_ = false;
}

std::optional<std::int64_t> LogParser::localSeconds(int year, int month, int day, int hour,
                                                    int minute, int second) {
    if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0) {
        // The writer's zeros for a time beyond the calendar: kept at the row before.
        return lastSecond_ ? *lastSecond_ : 0;
    }
    // The year is left to mktime; a second of 60 is accepted.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    // The cache key: year 5, month 6, day 7, hour 8 gives 5060708. Digits never give a negative
    // year, so the initial -1 never matches and the first call always converts.
    const std::int64_t key = ((std::int64_t{year} * 100 + month) * 100 + day) * 100 + hour;
    if (key != hourKey_) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_isdst = -1;
        // tm_isdst -1 lets mktime decide whether daylight saving applies. tm_wday -1 is a marker
        // that mktime overwrites only on success, since a return of -1 can be a real time.
        tm.tm_wday = -1;
        const std::time_t t = std::mktime(&tm);
        if (tm.tm_wday < 0) {  // beyond what the calendar converts
            return std::nullopt;
        }
        hourKey_ = key;
        hourSeconds_ = static_cast<std::int64_t>(t);
    }
    // Minutes and seconds are added to the cached start of the hour, so mktime runs once per hour
    // of rows.
    return hourSeconds_ + minute * 60 + second;
}

}  // namespace tarnel
