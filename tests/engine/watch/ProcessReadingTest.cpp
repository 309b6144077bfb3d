/*
 * Tests readProcessSample and findProcessByFile against a ScriptedPlatform that counts opens,
 * executable-link reads and open handles. readProcessSample reads a process's path, times,
 * input/output and memory into the fixture's ModulePath and ProcessSample, opening the process
 * once and keeping the reference in a ProcessRef for later readings. When the process ends, is
 * replaced under its number or cannot be read, the reading returns false, closes the reference and
 * leaves the path and figures of the last successful reading. findProcessByFile returns the pid of
 * the first openable process, in the platform's order, whose executable path equals the given
 * bytes, or -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/watch/ProcessReading.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

class ProcessReadingTest : public ::testing::Test {
  protected:
    ProcessReadingTest() {
        // The fixture's process 42 gets a different figure in each field, so a value read from the
        // wrong field shows.
        ScriptedPlatform::Process& p = platform.addProcess(42, "/usr/bin/Editor");
        p.figures.kernelNs = 100'099;  // the watch counts whole 100-ns units
        p.figures.userNs = 200'000;
        p.figures.readBytes = 10;
        p.figures.writeBytes = 20;
        p.figures.resident = 100;
        p.figures.residentPeak = 200;
        p.figures.privateBytes = 300;
        p.figures.privatePeak = 400;
    }

    ScriptedPlatform::Process& process() { return *platform.findProcess(42); }
    // Reads the module buffer up to its first zero byte.
    std::string path() const { return module.path.data(); }
    // A reading of process 42, whichever holds the number now.
    bool readAnew() {
        // A creation time of 0 accepts any process holding 42, and the reading then stores that
        // process's start time in target.
        target = {42, 0};
        return read();
    }
    // target, kept, module and sample persist between calls, which lets a reading reuse the kept
    // reference and keep old values when it fails.
    bool read() { return readProcessSample(platform, target, kept, module, sample); }

    ScriptedPlatform platform;
    ProcessIdentity target{42, 0};
    ProcessRef kept;
    ModulePath module;
    ProcessSample sample;
};

TEST_F(ProcessReadingTest, ReadsPathTimesIoAndMemoryThroughOneReference) {
    ASSERT_TRUE(read());
    EXPECT_EQ(target.created, static_cast<std::int64_t>(process().startTime));
    EXPECT_EQ(path(), "/usr/bin/Editor");
    // 100,099 ns make 1000 whole 100-ns units, and 200,000 ns make 2000.
    EXPECT_EQ(sample.kernelTime, 1000);
    EXPECT_EQ(sample.userTime, 2000);
    EXPECT_EQ(sample.readBytes, 10);
    EXPECT_EQ(sample.writeBytes, 20);
    EXPECT_EQ(sample.otherBytes, 0);
    EXPECT_EQ(sample.workingSet, 100);
    EXPECT_EQ(sample.peakWorkingSet, 200);
    EXPECT_EQ(sample.pagefileUsage, 300);
    EXPECT_EQ(sample.peakPagefileUsage, 400);
    // One open, kept for the readings that follow, and one reading of the executable's link per
    // reading.
    EXPECT_EQ(process().opens, 1u);
    EXPECT_EQ(process().exeReads, 1u);
    process().figures.userNs = 300'000;
    ASSERT_TRUE(read());
    ASSERT_TRUE(read());
    EXPECT_EQ(sample.userTime, 3000);
    EXPECT_EQ(process().opens, 1u);
    EXPECT_EQ(process().exeReads, 3u);
    // The one open handle is the kept reference.
    EXPECT_EQ(platform.openHandles(), 1);
}

TEST_F(ProcessReadingTest, AGoneProcessEndsTheReadingBeforeAnyFigure) {
    const struct {
        const char* name;
        void (*end)(ScriptedPlatform&);
    } cases[] = {
        {"ended", [](ScriptedPlatform& p) { p.removeProcess(42); }},
        {"may no longer be read",
         [](ScriptedPlatform& p) { p.findProcess(42)->unreadable = true; }},
        {"has no module (exited, not reaped)",
         [](ScriptedPlatform& p) { p.findProcess(42)->modulePath.clear(); }},
        {"another under its number", [](ScriptedPlatform& p) { p.addProcess(42, "/bin/other"); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh process 42 read anew, with 777,700 ns giving 7777 units,
        // so the values the failed reading must keep are known.
        ScriptedPlatform::Process& watched = platform.addProcess(42, "/usr/bin/Editor");
        watched.figures.kernelNs = 777'700;
        watched.figures.readBytes = watched.figures.resident = 7777;
        ASSERT_TRUE(readAnew());
        c.end(platform);
        // Whatever holds 42 afterwards gets other figures, so a reading that went on past the
        // failure would show them.
        if (ScriptedPlatform::Process* p = platform.findProcess(42)) {
            p->figures.kernelNs = 100;
            p->figures.readBytes = 1;
            p->figures.resident = 1;
        }
        EXPECT_FALSE(read()) << c.name;
        // The path still names the process that was watched, for the log.
        EXPECT_EQ(path(), "/usr/bin/Editor") << c.name;
        EXPECT_EQ(sample.kernelTime, 7777) << c.name;
        EXPECT_EQ(sample.readBytes, 7777) << c.name;
        EXPECT_EQ(sample.workingSet, 7777) << c.name;
        // A failed reading leaves no handle open.
        EXPECT_EQ(platform.openHandles(), 0) << c.name;
    }
}

TEST_F(ProcessReadingTest, AProcessEndingWithinTheReadingKeepsTheLastSuccessfulValues) {
    ASSERT_TRUE(readAnew());
    const struct {
        int queriesBeforeExit;  // the process ends after this many queries of the next reading
        bool timesNew, ioNew, memoryNew;
    } cases[] = {
        {2, true, false, false},  // after the path and the times
        {3, true, false, true},   // the input/output alone fails
    };
    // value grows before each case, so the new figures differ from those the previous reading left
    // in the sample.
    std::int64_t value = 1;
    for (const auto& c : cases) {
        ScriptedPlatform::Process& p = platform.addProcess(42, "/usr/bin/Editor");
        ++value;
        const ProcessSample before = sample;
        // value × 100 ns read back as value units, so 200 ns give 2.
        p.figures.kernelNs = p.figures.userNs = static_cast<std::uint64_t>(value) * 100;
        p.figures.readBytes = p.figures.writeBytes = static_cast<std::uint64_t>(value);
        p.figures.resident = p.figures.residentPeak = p.figures.privateBytes =
            p.figures.privatePeak = static_cast<std::uint64_t>(value);
        // The process ends partway through the next reading; the table says which groups of
        // figures still come from it, and every other group must equal before.
        p.queriesBeforeExit = c.queriesBeforeExit;

        EXPECT_TRUE(readAnew()) << c.queriesBeforeExit;
        EXPECT_EQ(sample.kernelTime, c.timesNew ? value : before.kernelTime) << c.queriesBeforeExit;
        EXPECT_EQ(sample.userTime, c.timesNew ? value : before.userTime) << c.queriesBeforeExit;
        EXPECT_EQ(sample.readBytes, c.ioNew ? value : before.readBytes) << c.queriesBeforeExit;
        EXPECT_EQ(sample.writeBytes, c.ioNew ? value : before.writeBytes) << c.queriesBeforeExit;
        EXPECT_EQ(sample.workingSet, c.memoryNew ? value : before.workingSet)
            << c.queriesBeforeExit;
        EXPECT_EQ(sample.peakPagefileUsage, c.memoryNew ? value : before.peakPagefileUsage)
            << c.queriesBeforeExit;
    }
}

// A kept reference is pinned to its process: it never reads another that took the number, and a
// reading that accepts whichever process holds the number opens the newcomer afresh.
TEST_F(ProcessReadingTest, AKeptReferenceReadsOnlyItsOwnProcess) {
    ASSERT_TRUE(read());
    platform.addProcess(42, "/bin/other");
    // The kept reference belongs to the old 42, so the newcomer is not read and the path keeps its
    // old value.
    EXPECT_FALSE(read());
    EXPECT_EQ(path(), "/usr/bin/Editor");
    EXPECT_TRUE(readAnew());
    EXPECT_EQ(path(), "/bin/other");
}

class FindProcessByFileTest : public ::testing::Test {
  protected:
    // Returns the matching pid, or -1 when none matches.
    std::int32_t find(std::string_view path) { return findProcessByFile(platform, path, ids); }

    ScriptedPlatform platform;
    std::vector<std::uint32_t> ids;
};

TEST_F(FindProcessByFileTest, MatchesTheFullPathByteForByteCaseIncluded) {
    platform.addProcess(10, "/opt/Tools/Build");
    platform.addProcess(11, "/opt/\xC3\x84pfel");  // U+00C4 in UTF-8
    const struct {
        const char* path;
        std::int32_t pid;
    } cases[] = {
        {"/opt/Tools/Build", 10},
        {"/OPT/tools/build", -1},
        {"/opt/Tools/BUILD", -1},
        {"/opt/Tools/../Tools/Build", -1},
        {"/opt/Tools/Buil", -1},
        {"/opt/Tools/Build ", -1},
        {"Build", -1},
        {"", -1},
        {"/opt/\xC3\x84pfel", 11},
        {"/opt/\xC3\x84PFEL", -1},
        {"/opt/\xC3\xA4pfel", -1},  // U+00E4
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.path), c.pid) << c.path;
    }
    // Every process opened during the search is closed again.
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST_F(FindProcessByFileTest, PathsAreBytesAsLongAsTheSystemGivesThem) {
    const std::string notUtf8 = "/opt/caf\xE9/run";  // Latin-1, as an older system named it
    std::string longest = "/opt";
    while (longest.size() < kPathCapacity - 1) {
        longest += "/d";
    }
    // The loop adds two bytes at a time and can pass the mark by one, so the path is cut to
    // exactly kPathCapacity - 1 bytes.
    longest.resize(kPathCapacity - 1);
    longest.back() = 'x';  // a name, not a folder
    platform.addProcess(10, notUtf8);
    platform.addProcess(11, longest);
    EXPECT_EQ(find(notUtf8), 10);
    // A path that differs in one byte does not match.
    EXPECT_EQ(find("/opt/caf\xC9/run"), -1);
    EXPECT_EQ(find(longest), 11);
    // One byte short of the full path is no match, so the longest path is read without being cut.
    EXPECT_EQ(find(longest.substr(0, longest.size() - 1)), -1);
}

TEST_F(FindProcessByFileTest, TheFirstInTheSystemsOrderThatCanBeOpenedWins) {
    platform.addProcess(5, "/bin/other");
    platform.addProcess(7, "/bin/app").openable = false;
    platform.addProcess(8, "");  // no module
    platform.addProcess(20, "/bin/app");
    platform.addProcess(30, "/bin/APP");
    // Process 7 matches but cannot be opened and is skipped, and the differing case of 30's path
    // keeps it out of this search.
    EXPECT_EQ(find("/bin/app"), 20);
    EXPECT_EQ(find("/bin/APP"), 30);
    // Process 8's empty path does not make an empty search match.
    EXPECT_EQ(find(""), -1);
}

// Opens its processes but cannot tell their executable's path.
class PathlessPlatform : public ScriptedPlatform {
  public:
    std::optional<std::string_view> executablePath(const ProcessRef&, std::span<char>) override {
        return std::nullopt;
    }
};

TEST(FindProcessByFile, APathThatCannotBeReadMatchesNothing) {
    PathlessPlatform platform;
    platform.addProcess(10, "/bin/app");
    std::vector<std::uint32_t> ids;
    EXPECT_EQ(findProcessByFile(platform, "", ids), -1);
    // With no readable path, even an opened process with that executable is no match.
    EXPECT_EQ(findProcessByFile(platform, "/bin/app", ids), -1);
}

// The process list holds only the first thousand; the search must see past them.
TEST_F(FindProcessByFileTest, SearchesEveryProcess) {
    for (std::uint32_t pid = 1; pid <= 2500; ++pid) {
        platform.addProcess(pid, "/bin/sh");
    }
    platform.addProcess(4001, "/bin/app");
    // Process 4001 lies past the first 2500 and is still found.
    EXPECT_EQ(find("/bin/app"), 4001);
    // Of the 2500 processes with the same path, the first in order, 1, wins.
    EXPECT_EQ(find("/bin/sh"), 1);
    platform.removeProcess(4001);
    EXPECT_EQ(find("/bin/app"), -1);
    EXPECT_EQ(platform.openHandles(), 0);
}

}  // namespace
}  // namespace tarnel
