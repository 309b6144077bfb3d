#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "record/LiveLines.h"

namespace tarnel::record {
namespace {

std::string line(const SampleRecord& r, std::int64_t row) {
    char out[kLiveLineMax];
    return std::string(out, formatLiveLine(r, row, out));
}

// The column where each blank-separated word of text ends.
std::vector<std::size_t> wordEnds(const std::string& text) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\n' && (i + 1 == text.size() || text[i + 1] == ' ')) {
            ends.push_back(i);
        }
    }
    return ends;
}

TEST(LiveLines, GroupsBytesAndAlignsEveryFigureUnderItsTitle) {
    setenv("TZ", "UTC0", 1);
    tzset();
    SampleRecord r;
    r.time = 1772874302;  // 2026-03-07 09:05:02 UTC
    r.cpuKernel = 12;
    r.cpuUser = 87;
    r.memUsage = 1234567;
    r.memPeak = 2345678901;
    r.pageFileUsage = 4096;
    r.pageFilePeak = 987654321;
    r.ioDeltaRead = 65536;
    r.ioDeltaWrite = -4096;  // a delta can be negative when the kernel's count restarts
    r.ioRead = 999;          // the totals are the log's; the line shows the deltas

    const std::string text = line(r, 1234567);
    EXPECT_EQ(text,
              "1234567  09:05:02     99    12    87       1,234,567   2,345,678,901"
              "           4,096     987,654,321            65,536            -4,096\n");

    // Title words that hold a blank ("Memory Usage") end where their column ends.
    std::string title(liveTitle());
    for (const char* twoWords : {"Memory Usage", "Memory Peak", "Private Usage", "Private Peak",
                                 "IO Delta Read", "IO Delta Write"}) {
        std::string joined(twoWords);
        std::replace(joined.begin(), joined.end(), ' ', '_');
        title.replace(title.find(twoWords), joined.size(), joined);
    }
    EXPECT_EQ(wordEnds(title), wordEnds(text)) << liveTitle() << text;

    // A tree's line ends with the number of its processes, under its own title.
    r.processCount = 204;
    const std::string treeText = line(r, 1234567);
    EXPECT_EQ(treeText, text.substr(0, text.size() - 1) + "       204\n");
    std::string treeTitle(liveTitle(true));
    EXPECT_EQ(treeTitle.substr(0, title.size() - 1),
              std::string(liveTitle()).substr(0, title.size() - 1));
    EXPECT_TRUE(treeTitle.ends_with(" Processes\n")) << treeTitle;
    EXPECT_EQ(wordEnds(treeTitle).back(), wordEnds(treeText).back());
}

TEST(LiveLines, TheTitleComesBeforeEveryTwentiethLine) {
    for (std::int64_t row : {1, 21, 41, 1001}) {
        EXPECT_TRUE(titleBefore(row)) << row;
    }
    for (std::int64_t row : {2, 20, 22, 40}) {
        EXPECT_FALSE(titleBefore(row)) << row;
    }
}

}  // namespace
}  // namespace tarnel::record
