/*
 * Tests `readLogFile` and `LogLoader` on logs saved by `test::saveLog` into a temporary tree. The
 * checks cover the cell text and value of every row, background loading with its wake callback and
 * cancellation, and alternative ways of writing the same log. They also cover refusing or cutting
 * broken input with line and column, gaps in time, and the summary extents and memory footprint of
 * a `LogTable`. Most tests save records, read them back and compare against the saved text or
 * against a reference read of the unchanged file. The fixture fixes TZ for every test, so the
 * local date cells written and parsed agree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/watchlog/LogReader.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/SplitText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/SavedLog.h"

namespace tarnel {
namespace {

using test::split;

class LogReaderTest : public ::testing::Test {
  protected:
    // Pins the local zone so the date cells the writer produced from the records' times and the
    // ones the reader parses back use one zone; `tzset` makes the C library take up the new value.
    void SetUp() override {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    // Drops TZ again and reloads the zone, so tests run after this fixture see the process
    // default.
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }

    // Saves the records under name in the tree and returns the path; a failed save is flagged by
    // `EXPECT_TRUE` but the path is still returned, so the test goes on and reads whatever is
    // there.
    std::string saved(const std::vector<SampleRecord>& r, const std::string& name = "a.log") {
        const std::string path = tree.path(name);
        EXPECT_TRUE(test::saveLog(path, r));
        return path;
    }

    // Temporary directory for every file a test writes; `path(name)` and `write(name, text)` are
    // used on it.
    test::TempTree tree;
};

TEST_F(LogReaderTest, ReadsBackEveryCellTheWriterWroteByteForByte) {
    const auto r = test::steadyRecords(5);
    const std::string path = saved(r);
    const std::string before = test::fileText(path);

    // `readLogFile` gives an optional table plus an outcome; when the table is absent, `refusal`
    // holds the reason, which is streamed only if the assertion fails.
    const LogReadResult read = readLogFile(path);
    ASSERT_TRUE(read.table) << *read.outcome.refusal;
    const LogTable& table = *read.table;
    EXPECT_TRUE(read.outcome.notes.empty());
    EXPECT_EQ(table.head().processPath, "/usr/bin/busy");
    // A plain log has 31 columns; in 0-based indexes, 8 is "Memory Usage" in bytes and 24 is
    // "Perf.Disk Read [MB/s]".
    ASSERT_EQ(table.columns().size(), 31u);
    EXPECT_EQ(table.columns()[8].title, "Memory Usage");
    EXPECT_EQ(table.columns()[8].unit, LogUnit::Bytes);
    EXPECT_EQ(table.columns()[24].unit, LogUnit::MegabytesPerSecond);
    ASSERT_EQ(table.rows(), 5);

    const std::vector<std::string> lines = split(before, "\r\n");
    for (std::int64_t row = 0; row < 5; ++row) {
        const auto cells = split(lines[static_cast<std::size_t>(row) + 3], "\t");
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // `cellText` must give back the text of each cell exactly as the file holds it.
            EXPECT_EQ(table.cellText(row, c), cells[c]) << row << " " << c;
        }
        // `rowNumber` is the 1-based "No." column, while rows are indexed from 0.
        EXPECT_EQ(table.rowNumber(row), row + 1);
        EXPECT_EQ(table.seconds(row), r[static_cast<std::size_t>(row)].time);
        // The memory column's value, parsed from grouped text such as "1,234,567", equals the
        // saved integer exactly.
        EXPECT_EQ(table.value(row, 8),
                  static_cast<double>(r[static_cast<std::size_t>(row)].memUsage));
    }
    // `value` is in the column's unit, so the disk read rate comes back as 0.5 MB/s rather than in
    // bytes.
    EXPECT_DOUBLE_EQ(table.value(4, 24), 0.5);
    EXPECT_DOUBLE_EQ(table.value(0, 10), -4096);  // Memory Delta Usage
    EXPECT_DOUBLE_EQ(table.value(0, 26), 103.0);  // Perf.Disk Active, one decimal
    EXPECT_DOUBLE_EQ(table.value(0, 30), 0.667);  // Perf.PagesOutput
    EXPECT_EQ(test::fileText(path), before);      // nothing written into it
}

TEST_F(LogReaderTest, TheLoaderHandsOverTheRowsOnItsOwnThreadAndEnds) {
    // 20000 rows make the load long enough to be handed over in several parts.
    const std::string path = saved(test::steadyRecords(20000));
    int wakes = 0;
    std::optional<LogTable> table;
    LogLoadProgress progress;
    {
        // The mutex serialises calls of the wake callback, which runs on the loader's thread; the
        // loader is destroyed at the closing brace before `wakes` is read, so no callback can
        // still touch it.
        std::mutex m;
        LogLoader loader(path, [&] {
            std::lock_guard lock(m);
            ++wakes;
        });
        // `poll` reports the status and byte counts; going by the asserts below, the table is in
        // its argument once the status is no longer `Reading`.
        while ((progress = loader.poll(table)).status == LogLoadStatus::Reading) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(loader.outcome().notes.empty());
    }
    EXPECT_EQ(progress.status, LogLoadStatus::Done);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 20000);
    EXPECT_EQ(progress.bytesRead, progress.bytesTotal);
    // More than one wake shows the rows arrived in several hand-overs, not once at the end.
    EXPECT_GT(wakes, 1);

    // Cancelled at its first rows, it stops there and keeps them.
    std::optional<LogTable> part;
    // The callback needs the loader's own address, which exists only after construction; `ready`
    // holds the first wake back until `self` is set.
    LogLoader* self = nullptr;
    std::atomic<bool> ready{false};
    LogLoader cancelled(path, [&] {
        while (!ready) {
            std::this_thread::yield();
        }
        // `cancel` is called from the loader's thread inside its own wake, so loading stops after
        // the first rows handed over.
        self->cancel();
    });
    self = &cancelled;
    ready = true;
    while ((progress = cancelled.poll(part)).status == LogLoadStatus::Reading) {
        std::this_thread::yield();
    }
    // A cancelled load still hands over the rows read so far: more than none, fewer than all, and
    // `bytesRead` short of `bytesTotal`.
    EXPECT_EQ(progress.status, LogLoadStatus::Cancelled);
    ASSERT_TRUE(part);
    EXPECT_GT(part->rows(), 0);
    EXPECT_LT(part->rows(), 20000);
    EXPECT_LT(progress.bytesRead, progress.bytesTotal);
}

// Every data row's cells rewritten as a German locale writes numbers: "." between thousands,
// "," before decimals.
std::string germanNumbers(const std::string& text) {
    auto lines = split(text, "\r\n");
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        auto cells = split(lines[i], "\t");
        // Cells 0 and 1, the row number and the date, are left as they are.
        for (std::size_t c = 2; c < cells.size(); ++c) {
            const LogColumn column = describeLogColumn(split(lines[2], "\t")[c]);
            for (char& ch : cells[c]) {
                if (column.kind == LogCellKind::Grouped && ch == ',') {
                    ch = '.';
                } else if (column.kind == LogCellKind::Fixed && ch == '.') {
                    ch = ',';
                }
            }
        }
        std::string joined;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            joined += (c ? "\t" : "") + cells[c];
        }
        lines[i] = joined;
    }
    // Rejoining with CRLF puts back the trailing line end, since the last piece is the empty one
    // after it.
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i ? "\r\n" : "") + lines[i];
    }
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Each find resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again; for example, "a\r\nb" with "\r\n" replaced by "\n" gives "a\nb".
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(LogReaderTest, EveryWayALogWasWrittenReadsToTheSameNumbers) {
    // The unchanged file is read first as the reference that every variant is compared with.
    const std::string original = test::fileText(saved(test::steadyRecords(300)));
    const LogReadResult reference = readLogFile(tree.path("a.log"));
    ASSERT_TRUE(reference.table);
    // Each variant is the same log written another way: LF line ends, German number punctuation, a
    // leading byte-order mark, and a process path that holds a CRLF. Each must open with no notes
    // and give the reference's numbers.
    const struct {
        const char* name;
        std::string text;
    } variants[] = {
        {"LF line ends", replaced(original, "\r\n", "\n")},
        {"decimal comma, grouping point", germanNumbers(original)},
        {"a byte-order mark", "\xEF\xBB\xBF" + original},
        {"a raw path with a line end in it",
         replaced(original, "Process\t/usr/bin/busy", "Process\t/usr/bin/bu\r\nsy")},
    };
    for (const auto& v : variants) {
        tree.write("v.log", v.text);
        const LogReadResult read = readLogFile(tree.path("v.log"));
        ASSERT_TRUE(read.table) << v.name << ": " << *read.outcome.refusal;
        EXPECT_TRUE(read.outcome.notes.empty()) << v.name;
        const LogTable& t = *read.table;
        ASSERT_EQ(t.rows(), 300) << v.name;
        // First, a middle and the last row.
        for (std::int64_t row : {0, 17, 299}) {
            for (std::size_t c = 0; c < 31; ++c) {
                // `scaled` compares parsed values, which must agree whatever punctuation or line
                // ends the text used.
                EXPECT_EQ(t.scaled(row, c), reference.table->scaled(row, c))
                    << v.name << " " << row << " " << c;
            }
        }
        // The cell as this file holds it, not as another would.
        const std::string line =
            split(replaced(v.text, "\r\n", "\n"),
                  "\n")[3 + 17 + (v.text.find("bu\r\nsy") != std::string::npos ? 1 : 0)];
        EXPECT_EQ(t.cellText(17, 24), split(line, "\t")[24]) << v.name;
    }
}

TEST_F(LogReaderTest, BadInputIsRefusedOrCutWithTheLineAndColumnAndNothingIsWritten) {
    const std::string good = test::fileText(saved(test::steadyRecords(60)));
    const auto lines = split(good, "\r\n");
    std::string broken = good;
    // Row 50 (line 53): "Memory Usage" holds a letter.
    const std::size_t row50 = broken.find("\r\n50\t") + 2;
    // Skips eight tabs to the start of cell 8, "Memory Usage".
    const std::size_t memory = [&] {
        std::size_t at = row50;
        for (int tab = 0; tab < 8; ++tab) {
            at = broken.find('\t', at) + 1;
        }
        return at;
    }();
    // Inserts 'x' after the cell's first character; the expected message below shows it then
    // begins "1x,".
    broken = good.substr(0, memory + 1) + 'x' + good.substr(memory + 1);
    // Each case gives the text, whether a table opens, the rows kept, and a piece the refusal or
    // notes must contain. Row n is on file line n + 3 and columns are 1-based.
    const struct {
        const char* name;
        std::string text;
        bool opens;
        std::int64_t rows;
        std::string says;
    } cases[] = {
        {"empty", "", false, 0, "line 1, column 1: the file is empty"},
        {"another file", "Shopping\r\nmilk\r\n", false, 0, "line 1, column 1: not a Tarnel log"},
        {"head cut", lines[0] + "\r\n", false, 0, "line 2, column 1: not a Tarnel log"},
        {"no empty line", lines[0] + "\r\nx\r\nNo.\tDate/Time\r\n", false, 0, "line 4, column 1"},
        {"other titles", lines[0] + "\r\n\r\nNo.\tWhen\tCPU\r\n", false, 0, "line 3, column 1"},
        {"head only", good.substr(0, good.find("\r\n1\t") + 2), true, 0, ""},
        {"last row cut", good.substr(0, good.size() - 30), true, 59,
         "line 63: the last row is cut short and left out"},
        {"broken row", broken, true, 49,
         "line 53, column " + std::to_string(memory - row50 + 2) +
             ": row 50 breaks the format: \"Memory Usage\" is no number: \"1x,"},
        {"a cell too few", replaced(good, "\t0.667\r\n60\t", "\r\n60\t"), true, 58,
         "line 62, column " + std::to_string(lines[61].size() - 5) +
             ": row 59 breaks the format: it has 30 cells of 31"},
        {"a bad date", replaced(good, "2026/03/07 01:05:41", "2026/13/07 01:05:41"), true, 39,
         "row 40 breaks the format: \"Date/Time\" is no date and time"},
    };
    for (const auto& c : cases) {
        tree.write("bad.log", c.text);
        const LogReadResult read = readLogFile(tree.path("bad.log"));
        // Reading must leave the file byte for byte as written.
        EXPECT_EQ(test::fileText(tree.path("bad.log")), c.text) << c.name;
        EXPECT_EQ(read.table.has_value(), c.opens) << c.name;
        // Refusal and notes are joined so that a case's expected text may match either.
        std::string said = read.outcome.refusal.value_or("");
        for (const std::string& note : read.outcome.notes) {
            said += note;
        }
        if (read.table) {
            EXPECT_EQ(read.table->rows(), c.rows) << c.name;
        }
        // An empty expectation means neither a refusal nor any note.
        if (c.says.empty()) {
            EXPECT_EQ(said, "") << c.name;
        } else {
            EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        }
    }
}

TEST_F(LogReaderTest, GapsInTimeAndAppendedLogsAreBreaksAndSamplesOfOneSecondSpreadAcrossIt) {
    auto r = test::steadyRecords(40);
    // Moves rows 20 onwards 3 s later, so rows 19 and 20 are four seconds apart, which counts as a
    // break at row 20.
    for (std::size_t i = 20; i < r.size(); ++i) {
        r[i].time += 3;  // a followed program that took four seconds to come back
    }
    for (std::size_t i = 30; i < 35; ++i) {
        r[i].time = r[29].time + 1;  // five samples in one second, as at a cycle of 200 ms
    }
    for (std::size_t i = 35; i < r.size(); ++i) {
        // Rows 35 onwards go on one per second from `r[29].time + 2`, just after the crowded
        // second.
        r[i].time = r[29].time + 2 + static_cast<std::int64_t>(i - 35);
    }
    // Row 38 goes back 5 s, so a second break starts at row 38.
    r[38].time = r[37].time - 5;  // the clock set back
    const std::string once = test::fileText(saved(r));
    const LogReadResult read = readLogFile(tree.path("a.log"));
    ASSERT_TRUE(read.table);
    const LogTable& t = *read.table;
    EXPECT_EQ(t.breaks(), (std::vector<std::int64_t>{20, 38}));
    for (std::int64_t row = 30; row < 35; ++row) {
        // The five rows sharing one second are spread at 200 ms steps: row 30 at `r[30].time *
        // 1000`, row 34 at 800 ms past it.
        EXPECT_EQ(t.axisMs(row), (r[30].time * 1000) + (row - 30) * 200) << row;
    }
    EXPECT_EQ(t.axisMs(38), t.axisMs(37));  // time going back stays at the row before
    EXPECT_EQ(t.seconds(38), r[38].time);

    // A second record an hour later appended to the file, head and all: one log with a break
    // where the second begins, its row numbers starting at 1 again.
    for (SampleRecord& rec : r) {
        rec.time += 3600;
    }
    // The second copy starts again with its head lines; read as one log, its rows follow on from
    // row 40.
    tree.write("twice.log", once + test::fileText(saved(r, "later.log")));
    const LogReadResult twice = readLogFile(tree.path("twice.log"));
    ASSERT_TRUE(twice.table);
    EXPECT_TRUE(twice.outcome.notes.empty());
    EXPECT_EQ(twice.table->rows(), 80);
    // Break 40 is where the appended log begins; 60 and 78 are its own breaks at 20 and 38, offset
    // by 40.
    EXPECT_EQ(twice.table->breaks(), (std::vector<std::int64_t>{20, 38, 40, 60, 78}));
    EXPECT_EQ(twice.table->rowNumber(40), 1);
    // Moving the times by an hour leaves the CPU cell of the first row unchanged.
    EXPECT_EQ(twice.table->cellText(40, 2), t.cellText(0, 2));
}

TEST_F(LogReaderTest, TheSummaryNeverMissesAPeakAndTheNumbersTakeLessThanHalfTheFile) {
    // 200000 rows with pseudo-random CPU and memory values, so the summary has real variation to
    // cover.
    auto r = test::steadyRecords(200000);
    std::uint32_t seed = 7;
    for (SampleRecord& rec : r) {
        seed = seed * 1664525u + 1013904223u;
        rec.cpuUser = static_cast<std::int32_t>(seed >> 26);  // 0..63
        rec.memUsage = 50000000 + static_cast<std::int64_t>(seed >> 8);
    }
    // A single CPU peak that no coarse summary may lose.
    r[123457].cpuUser = 95;
    const std::string path = saved(r);
    const LogReadResult read = readLogFile(path);
    ASSERT_TRUE(read.table);
    const LogTable& t = *read.table;
    constexpr std::size_t kCpu = 2;
    constexpr std::size_t kMemory = 8;
    // Spans are chosen on both sides of 64 and 4096, from one row up to the whole table.
    for (std::int64_t span : {1, 7, 64, 65, 1000, 4097, 50000, 200000}) {
        // Windows at the start, centred on the peak, and at the end; the clamp pulls out-of-range
        // starts back, so span 200000 gives three windows at row 0.
        for (std::int64_t first : {std::int64_t{0}, 123457 - span / 2, 200000 - span}) {
            first = std::clamp<std::int64_t>(first, 0, 200000 - span);
            const std::int64_t end = first + span;
            MinMax exact;
            for (std::int64_t row = first; row < end; ++row) {
                exact.add(t.value(row, kMemory));
            }
            // `extent` may count in rows outside the window: it must enclose the exact min and
            // max, but may not go past the extremes of the window widened by half a span on each
            // side.
            MinMax wide;  // the rows the summary may count in
            for (std::int64_t row = std::max<std::int64_t>(0, first - span / 2);
                 row < std::min<std::int64_t>(200000, end + span / 2); ++row) {
                wide.add(t.value(row, kMemory));
            }
            const MinMax got = t.extent(kMemory, first, end);
            EXPECT_LE(got.min, exact.min) << first << "+" << span;
            EXPECT_GE(got.max, exact.max) << first << "+" << span;
            // The 1e-7 relative slack lets `got` differ slightly from any value in the table.
            EXPECT_GE(got.min, wide.min * (1 - 1e-7)) << first << "+" << span;
            EXPECT_LE(got.max, wide.max * (1 + 1e-7)) << first << "+" << span;
        }
    }
    EXPECT_EQ(t.extent(kCpu, 0, 200000).max, 99);  // user 95 and kernel 4
    // A one-row window on the peak must report it too.
    EXPECT_EQ(t.extent(kCpu, 123457, 123458).max, 99);

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The parsed table must take less than half the bytes of the file it came from.
    EXPECT_LT(static_cast<double>(t.memoryBytes()), 0.5 * static_cast<double>(info.st_size))
        << t.memoryBytes() << " of " << info.st_size;
}

}  // namespace
}  // namespace tarnel
