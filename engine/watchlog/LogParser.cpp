#include "engine/watchlog/LogParser.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "engine/watch/CycleSetting.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "platform/ShownText.h"

namespace tarnel {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// v × 10 + digit, saturating at the largest value.
std::int64_t withDigit(std::int64_t v, char digit) {
    constexpr std::int64_t kRoomForAny = kMax / 10 - 1;
    const int d = digit - '0';
    if (v <= kRoomForAny) {
        return v * 10 + d;
    }
    return v > (kMax - d) / 10 ? kMax : v * 10 + d;
}

// A cell read as a number, or where it stops being one.
struct Number {
    std::int64_t value = 0;
    std::optional<std::size_t> badAt;
};

Number failedAt(std::size_t at) {
    return {0, at};
}

Number signed_(std::int64_t v, bool negative) {
    return {negative ? -v : v, std::nullopt};
}

// "%d": an optional minus and digits.
Number integerCell(std::string_view s) {
    const bool negative = !s.empty() && s[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i == s.size()) {
        return failedAt(i);
    }
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) {
            return failedAt(i);
        }
        v = withDigit(v, s[i]);
    }
    return signed_(v, negative);
}

// "%0.Nf" in any locale: digits, then "." or "," and the decimals, kept at the column's scale,
// more decimals rounded half away from zero.
Number fixedCell(std::string_view s, int decimals) {
    const bool negative = !s.empty() && s[0] == '-';
    std::size_t i = negative ? 1 : 0;
    const std::size_t first = i;
    std::int64_t v = 0;
    while (i < s.size() && isDigit(s[i])) {
        v = withDigit(v, s[i++]);
    }
    if (i == first) {
        return failedAt(i);
    }
    int kept = 0;
    bool roundUp = false;
    if (i < s.size()) {
        if (s[i] != '.' && s[i] != ',') {
            return failedAt(i);
        }
        const std::size_t mark = i++;
        for (; i < s.size(); ++i) {
            if (!isDigit(s[i])) {
                return failedAt(i);
            }
            if (kept < decimals) {
                v = withDigit(v, s[i]);
                ++kept;
            } else if (i == mark + 1 + static_cast<std::size_t>(decimals)) {
                roundUp = s[i] >= '5';
            }
        }
        if (i == mark + 1) {
            return failedAt(i);
        }
    }
    for (; kept < decimals; ++kept) {
        v = withDigit(v, '0');
    }
    if (roundUp && v < kMax) {
        ++v;
    }
    return signed_(v, negative);
}

// The thousands separators of the locales a log may have been written in, "," first.
constexpr std::string_view kGroupSeparators[] = {",", ".", " ", "'", "\xC2\xA0", "\xE2\x80\xAF"};

std::string_view separatorAt(std::string_view rest) {
    if (rest[0] == ',') {
        return kGroupSeparators[0];
    }
    for (std::string_view g : kGroupSeparators) {
        if (rest.starts_with(g)) {
            return g;
        }
    }
    return {};
}

// Thousands grouped: 1 to 3 digits, then groups of three after one separator used throughout;
// or plain digits.
Number groupedCell(std::string_view s) {
    const bool negative = !s.empty() && s[0] == '-';
    std::size_t i = negative ? 1 : 0;
    const std::size_t first = i;
    std::int64_t v = 0;
    std::size_t group = 0;
    std::string_view separator;
    while (i < s.size()) {
        if (isDigit(s[i])) {
            v = withDigit(v, s[i++]);
            ++group;
            continue;
        }
        const std::string_view found = separatorAt(s.substr(i));
        const bool groupEnds = separator.empty() ? group >= 1 && group <= 3 : group == 3;
        if (found.empty() || !groupEnds ||
            (!separator.empty() && found.data() != separator.data())) {
            return failedAt(i);
        }
        separator = found;
        group = 0;
        i += found.size();
    }
    if (i == first || (!separator.empty() && group != 3)) {
        return failedAt(s.size());
    }
    return signed_(v, negative);
}

// "year/month/day hour:minute:second", as "%d/%02d/%02d %02d:%02d:%02d" writes it.
struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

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
    if (i != s.size()) {
        badAt = i;
        return std::nullopt;
    }
    return t;
}

// The text in quotes, shown safely. Built by appending: GCC 12 at -O3 warns falsely of
// overlapping copies in "\"" + text.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += shownText(text);
    out += '"';
    return out;
}

}  // namespace

std::string logProblemText(const LogProblem& problem) {
    return "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) +
           ": " + problem.message;
}

void LogChunk::clear() {
    cells.clear();
    axisMs.clear();
    offsets.clear();
    breakBefore.clear();
}

void LogParser::feed(std::string_view bytes, LogChunk& out) {
    while (!bytes.empty() && reading()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            if (carry_.empty()) {
                carryOffset_ = offset_;
            }
            carry_.append(bytes);
            offset_ += bytes.size();
            return;
        }
        const std::string_view piece = bytes.substr(0, end);
        offset_ += end + 1;
        bytes.remove_prefix(end + 1);
        if (carry_.empty()) {
            line(piece, offset_ - end - 1, out);
        } else {
            carry_.append(piece);
            const std::string whole = std::move(carry_);
            carry_.clear();
            line(whole, carryOffset_, out);
        }
    }
}

void LogParser::finish(LogChunk& out) {
    if (reading() && !carry_.empty()) {
        if (stage_ == Stage::Rows) {
            cutShortLine_ = line_ + 1;
        } else {
            // A head without its line end is still a head; its rows are none.
            const std::string last = std::move(carry_);
            line(last, carryOffset_, out);
        }
        carry_.clear();
    }
    if (reading() && !titlesRead_) {
        ++line_;  // the line that is missing
        refuse(1, line_ == 1 ? "the file is empty, not a Tarnel log"
                             : "not a Tarnel log: the file ends before its column titles");
    }
    settle(out);
}

void LogParser::refuse(std::int64_t column, std::string message) {
    refused_ = !titlesRead_;
    problem_ = LogProblem{line_, column, std::move(message)};
}

void LogParser::line(std::string_view text, std::uint64_t offset, LogChunk& out) {
    ++line_;
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    if (stage_ == Stage::Rows &&
        (text.empty() || text[0] != 'P' || !text.starts_with(kLogProcessLabel))) {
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
            if (!text.starts_with(kTitlesStart) ||
                (text.size() > kTitlesStart.size() && text[kTitlesStart.size()] != '\t')) {
                head_.reset();
                refuse(1,
                       "not a Tarnel log: the column titles begin with \"No.\" and "
                       "\"Date/Time\"");
                return;
            }
            std::string_view rest = text;
            while (true) {
                const std::size_t tab = rest.find('\t');
                head_->columns.push_back(describeLogColumn(rest.substr(0, tab)));
                if (tab == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(tab + 1);
            }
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
    const std::size_t firstCell = pendingCells_.size();
    pendingCells_.resize(firstCell + columns.size());
    std::int64_t* cells = pendingCells_.data() + firstCell;
    const std::int64_t rowNumber = rowsRead_ + 1;
    auto broken = [&](std::size_t at, const std::string& what) {
        pendingCells_.resize(firstCell);
        refuse(static_cast<std::int64_t>(at) + 1,
               "row " + std::to_string(rowNumber) + " breaks the format: " + what +
                   (rowNumber > 1
                        ? "; the " + std::to_string(rowNumber - 1) + " rows before it are shown"
                        : ""));
    };

    std::size_t start = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (start > text.size()) {
            broken(text.size(),
                   "it has " + std::to_string(c) + " cells of " + std::to_string(columns.size()));
            return;
        }
        // Cells are short: a plain loop finds their end sooner than a library search.
        std::size_t end = start;
        while (end < text.size() && text[end] != '\t') {
            ++end;
        }
        const std::string_view cell = text.substr(start, end - start);
        const LogColumn& column = columns[c];
        if (column.kind == LogCellKind::DateTime) {
            std::size_t badAt = 0;
            const auto t = calendarCell(cell, badAt);
            const auto seconds =
                t ? localSeconds(t->year, t->month, t->day, t->hour, t->minute, t->second)
                  : std::nullopt;
            if (!seconds) {
                broken(start + (t ? 0 : badAt),
                       quoted(column.title) + " is no date and time: " + quoted(cell));
                return;
            }
            cells[c] = *seconds;
        } else {
            const Number n = column.kind == LogCellKind::Integer ? integerCell(cell)
                             : column.kind == LogCellKind::Grouped
                                 ? groupedCell(cell)
                                 : fixedCell(cell, column.decimals);
            if (n.badAt) {
                broken(start + *n.badAt, quoted(column.title) + " is no number: " + quoted(cell));
                return;
            }
            cells[c] = n.value;
        }
        start = end + 1;
    }
    if (start <= text.size()) {
        broken(start - 1, "it has more than " + std::to_string(columns.size()) + " cells");
        return;
    }
    ++rowsRead_;

    const std::int64_t second = cells[kLogDateTimeColumn];
    const std::int64_t number = cells[kLogRowNumberColumn];
    const bool numbersBreak = lastRowNumber_ && number != *lastRowNumber_ + 1;
    lastRowNumber_ = number;
    if (!pendingSecond_ || second != *pendingSecond_ || numbersBreak || breakNext_) {
        // The rows before this one are complete: their second has ended.
        settle(out);
        pendingSecond_ = second;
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
        const std::int64_t longest = std::max(2 * cycle, cycle + 1500);
        gap = gap || stepMs < 0 || stepMs > longest;
        if (!gap) {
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
        const std::int64_t at = second * 1000 + static_cast<std::int64_t>(k * 1000 / n);
        lastAxisMs_ = out.axisMs.empty() && !lastSecond_ ? at : std::max(lastAxisMs_, at);
        out.axisMs.push_back(lastAxisMs_);
        out.breakBefore.push_back(k == 0 && gap ? 1 : 0);
    }
    // A time that went back is a break; the next step is measured from the latest time.
    lastSecond_ = lastSecond_ ? std::max(*lastSecond_, second) : second;
    lastRunRows_ = n;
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
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    const std::int64_t key = ((std::int64_t{year} * 100 + month) * 100 + day) * 100 + hour;
    if (key != hourKey_) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_isdst = -1;
        tm.tm_wday = -1;
        const std::time_t t = std::mktime(&tm);
        if (tm.tm_wday < 0) {  // beyond what the calendar converts
            return std::nullopt;
        }
        hourKey_ = key;
        hourSeconds_ = static_cast<std::int64_t>(t);
    }
    return hourSeconds_ + minute * 60 + second;
}

}  // namespace tarnel
