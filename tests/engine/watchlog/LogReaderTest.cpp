#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/watchlog/LogReader.h"
#include "engine/watchlog/WatchLogFile.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/FilledRecord.h"

namespace tarnel {
namespace {

std::vector<std::string> split(const std::string& text, const std::string& by) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(by, start)) != std::string::npos;
         start = end + by.size()) {
        out.push_back(text.substr(start, end - start));
    }
    out.push_back(text.substr(start));
    return out;
}

class LogReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }

    // Records a second apart, each told apart by its memory usage.
    std::vector<SampleRecord> records(std::size_t n, std::int64_t start = 1772841902) const {
        std::vector<SampleRecord> out(n, test::filledRecord());
        for (std::size_t i = 0; i < n; ++i) {
            out[i].time = start + static_cast<std::int64_t>(i);
            out[i].memUsage = 1000000 + static_cast<std::int64_t>(i) * 4096;
            out[i].perfDiskRead = 1048576.0 * static_cast<double>(i) / 8;
        }
        return out;
    }

    std::string saved(const std::vector<SampleRecord>& r, const std::string& name = "a.log") {
        const std::string path = tree.path(name);
        EXPECT_TRUE(writeWatchLog(path, "/usr/bin/busy",
                                  LogRing{r, static_cast<std::int32_t>(r.size()), false})
                        .ok());
        return path;
    }

    test::TempTree tree;
};

TEST_F(LogReaderTest, ReadsBackEveryCellTheWriterWroteByteForByte) {
    const auto r = records(5);
    const std::string path = saved(r);
    const std::string before = test::fileText(path);

    const LogReadResult read = readLogFile(path);
    ASSERT_TRUE(read.table) << *read.outcome.refusal;
    const LogTable& table = *read.table;
    EXPECT_TRUE(read.outcome.notes.empty());
    EXPECT_EQ(table.head().processPath, "/usr/bin/busy");
    ASSERT_EQ(table.columns().size(), 31u);
    EXPECT_EQ(table.columns()[8].title, "Memory Usage");
    EXPECT_EQ(table.columns()[8].unit, LogUnit::Bytes);
    EXPECT_EQ(table.columns()[24].unit, LogUnit::MegabytesPerSecond);
    ASSERT_EQ(table.rows(), 5);

    const std::vector<std::string> lines = split(before, "\r\n");
    for (std::int64_t row = 0; row < 5; ++row) {
        const auto cells = split(lines[static_cast<std::size_t>(row) + 3], "\t");
        for (std::size_t c = 0; c < cells.size(); ++c) {
            EXPECT_EQ(table.cellText(row, c), cells[c]) << row << " " << c;
        }
        EXPECT_EQ(table.rowNumber(row), row + 1);
        EXPECT_EQ(table.seconds(row), r[static_cast<std::size_t>(row)].time);
        EXPECT_EQ(table.value(row, 8),
                  static_cast<double>(r[static_cast<std::size_t>(row)].memUsage));
    }
    EXPECT_DOUBLE_EQ(table.value(4, 24), 0.5);
    EXPECT_DOUBLE_EQ(table.value(0, 10), -4096);  // Memory Delta Usage
    EXPECT_DOUBLE_EQ(table.value(0, 26), 103.0);  // Perf.Disk Active, one decimal
    EXPECT_DOUBLE_EQ(table.value(0, 30), 0.667);  // Perf.PagesOutput
    EXPECT_EQ(test::fileText(path), before);      // nothing written into it
}

TEST_F(LogReaderTest, TheLoaderHandsOverTheRowsOnItsOwnThreadAndEnds) {
    const std::string path = saved(records(20000));
    int wakes = 0;
    std::optional<LogTable> table;
    LogLoadProgress progress;
    {
        std::mutex m;
        LogLoader loader(path, [&] {
            std::lock_guard lock(m);
            ++wakes;
        });
        while ((progress = loader.poll(table)).status == LogLoadStatus::Reading) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(loader.outcome().notes.empty());
    }
    EXPECT_EQ(progress.status, LogLoadStatus::Done);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 20000);
    EXPECT_EQ(progress.bytesRead, progress.bytesTotal);
    EXPECT_GT(wakes, 1);
}

}  // namespace
}  // namespace tarnel
