/*
 * Tests `writeWatchLog`, which writes a process path and a `LogRing` of `SampleRecord`s as a log
 * file. The checks cover the three head lines, rows oldest first numbered from 1, escaping of the
 * path, the tree variant's Processes column, replacing an existing file, and the failures reported
 * for a full device or a path that cannot be opened. The fixture gives 10000 records whose memory
 * usage equals their slot, so each row shows which slot it came from. Each test writes into a
 * fresh directory made by `mkdtemp` and removed in `TearDown`, then splits the file on CRLF and
 * tabs to check it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/watchlog/WatchLogFile.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "tests/helpers/FileText.h"

namespace tarnel {
namespace {

constexpr std::size_t kCapacity = 10000;

class WatchLogFileTest : public ::testing::Test {
  protected:
    // All times are equal, so only `memUsage` tells rows apart.
    WatchLogFileTest() : records(kCapacity) {
        // Each record tells its slot by its memory usage.
        for (std::size_t slot = 0; slot < kCapacity; ++slot) {
            records[slot].memUsage = static_cast<std::int64_t>(slot);
            records[slot].time = 1772841902;
        }
    }
    void SetUp() override {
        // `mkdtemp` replaces the trailing XXXXXX in place, which is why the string's writable
        // `data()` is passed.
        std::string pattern = ::testing::TempDir() + "watchlogXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "watch.log").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Going by the cases below, when not wrapped the ring holds slots 0 to position - 1; when
    // wrapped, it holds all slots, with the oldest at position.
    LogRing ring(std::int32_t position, bool wrapped) const {
        return LogRing{records, position, wrapped};
    }

    std::string contents() const { return test::fileText(path); }

    // The lines of the file, each of which must end in "\r\n" and hold no other line break.
    std::vector<std::string> lines() const {
        const std::string text = contents();
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            out.push_back(text.substr(start, end - start));
            // No line may hold a stray CR or LF.
            EXPECT_EQ(out.back().find_first_of("\r\n"), std::string::npos) << out.size();
        }
        // `start` reaches the end only if the file ends with a CRLF.
        EXPECT_EQ(start, text.size()) << "text after the last line end";
        return out;
    }

    // Empty pieces are kept, so "Process\t" gives two cells.
    static std::vector<std::string> cells(const std::string& line) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
             start = tab + 1) {
            out.push_back(line.substr(start, tab - start));
        }
        out.push_back(line.substr(start));
        return out;
    }

    std::vector<SampleRecord> records;
    std::filesystem::path dir;
    std::string path;
};

TEST_F(WatchLogFileTest, EmptyHistoryGivesExactlyThreeLines) {
    ASSERT_TRUE(writeWatchLog(path, "", ring(0, false)).ok());
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    // An empty path still leaves the tab after "Process".
    EXPECT_EQ(l[0], "Process\t");
    EXPECT_EQ(l[1], "");
    EXPECT_TRUE(l[2].starts_with("No.\tDate/Time\t"));
    EXPECT_EQ(cells(l[2]).size(), 31u);
}

// A program's path may hold any byte but "/" and NUL; the first line stays one line of two fields.
TEST_F(WatchLogFileTest, AHostileModulePathKeepsTheFirstLineOneLineOfTwoFields) {
    // Tab, CR and LF become backslash escapes and the byte 0xff becomes octal "\377", so the path
    // cannot split the line or its fields.
    ASSERT_TRUE(writeWatchLog(path, "/opt/a\tb\rc\nd\xff", ring(0, false)).ok());
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "Process\t/opt/a\\tb\\rc\\nd\\377");
}

TEST_F(WatchLogFileTest, RecordsComeOldestFirstNumberedFromOne) {
    const struct {
        const char* name;
        std::int32_t position;
        bool wrapped;
        std::size_t rows;
        std::vector<std::pair<std::size_t, std::size_t>> rowToSlot;
    } cases[] = {
        {"three records", 3, false, 3, {{1, 0}, {2, 1}, {3, 2}}},
        {"wrapped at 42", 42, true, kCapacity, {{1, 42}, {9958, 9999}, {9959, 0}, {10000, 41}}},
        {"wrapped at 0", 0, true, kCapacity, {{1, 0}, {10000, 9999}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeWatchLog(path, "/opt/app/bin/server", ring(c.position, c.wrapped)).ok());
        const auto l = lines();
        ASSERT_EQ(l.size(), 3 + c.rows);
        EXPECT_EQ(l[0], "Process\t/opt/app/bin/server");
        for (std::size_t row = 1; row <= c.rows; ++row) {
            const auto cellsOfRow = cells(l[2 + row]);
            ASSERT_EQ(cellsOfRow.size(), 31u) << row;
            ASSERT_EQ(cellsOfRow[0], std::to_string(row));
        }
        for (const auto& [row, slot] : c.rowToSlot) {
            // `formatLogLine` is the reference for a whole row, CRLF included, numbered with the
            // row it should carry.
            char expected[kLogLineMax];
            const std::size_t n =
                formatLogLine(records[slot], static_cast<std::int32_t>(row), expected);
            EXPECT_EQ(l[2 + row] + "\r\n", std::string(expected, n)) << "row " << row;
        }
    }
}

TEST_F(WatchLogFileTest, ATreesHistoryIsSavedWithItsProcessesColumn) {
    for (SampleRecord& r : records) {
        r.processCount = 3;
    }
    for (const bool wrapped : {false, true}) {
        // `LogColumns::Tree` adds a 32nd column, titled Processes, holding each record's
        // `processCount`.
        ASSERT_TRUE(writeWatchLog(path, "/bin/make", ring(2, wrapped), LogColumns::Tree).ok());
        const auto l = lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(cells(l[2]).size(), 32u);
        EXPECT_EQ(cells(l[2]).back(), "Processes");
        EXPECT_EQ(cells(l[3]).size(), 32u);
        EXPECT_EQ(cells(l[3]).back(), "3");
    }
}

TEST_F(WatchLogFileTest, ReplacesTheOldContentsOfAnExistingFile) {
    // A 1 MiB file of 'x' is written first; afterwards the file holds only the four new lines, so
    // it was truncated, not overwritten in place.
    std::ofstream(path, std::ios::binary) << std::string(1 << 20, 'x');
    ASSERT_TRUE(writeWatchLog(path, "/bin/a", ring(1, false)).ok());
    const auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(contents().find('x'), std::string::npos);
}

TEST_F(WatchLogFileTest, FullDiskReportsTheFailedWriteWithTheFileName) {
    for (const bool wrapped : {false, true}) {  // failing at the end, and part-way
        SCOPED_TRACE(wrapped);
        // `/dev/full` opens but every write fails with `ENOSPC`; the message must carry both the
        // path and the system's error text.
        const FileWriteResult result = writeWatchLog("/dev/full", "/bin/a", ring(5, wrapped));
        EXPECT_EQ(result.failure, FileWriteFailure::Write);
        EXPECT_NE(result.message.find("/dev/full"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(std::strerror(ENOSPC)), std::string::npos) << result.message;
    }
}

TEST_F(WatchLogFileTest, PathThatCannotBeOpenedReportsTheOpenFailure) {
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {dir.string(), EISDIR},
        {(dir / "missing" / "watch.log").string(), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FileWriteResult result = writeWatchLog(c.path, "/bin/a", ring(3, false));
        EXPECT_EQ(result.failure, FileWriteFailure::Open);
        EXPECT_NE(result.message.find(c.path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(std::strerror(c.error)), std::string::npos) << result.message;
    }
    // The writer creates no missing parent directories.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace tarnel
