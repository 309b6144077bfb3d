/*
 * Tests the parsers for a process's stat, io and status texts. parseStat must find the command
 * name by its last closing parenthesis, because the name can hold spaces, parentheses and digits,
 * and then count the fields after it. parseIo and parseStatusMemory read keyed lines instead. Each
 * parser returns an optional that is empty on cut or malformed text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/ProcessText.h"

namespace tarnel::linux_platform {
namespace {

// Fields 3 to 22 of a stat line: state Z, ppid (4) 41, utime (14) 7, stime (15) 3, cutime (16)
// 11, cstime (17) 5, starttime (22) 4242; tpgid (8), priority (18) and nice (19) negative as they
// can be.
const std::string kStatTail = " Z 41 2 3 0 -1 4194304 10 0 0 0 7 3 11 5 -2 -20 1 0 4242 1000 50\n";

// A stat text, a label for the trace, and whether the text must parse. Every case that parses ends
// in kStatTail, so all of them expect the same field values.
struct StatCase {
    const char* label;
    std::string text;
    bool parses;
};

// The failing cases show that the start time at field 22 is required. A parent of 4294967296, one
// more than the largest 32-bit value, also fails.
TEST(ParseStat, CommandNameRunsToTheLastParenthesis) {
    const StatCase cases[] = {
        {"plain", "12 (bash)" + kStatTail, true},
        {"spaces and parentheses", "12 ((a) (b)))" + kStatTail, true},
        {"digits and closing parenthesis in name", "12 (x) 1 2 3)" + kStatTail, true},
        {"empty", "", false},
        {"no closing parenthesis", "12 (bash", false},
        {"cut after name", "12 (bash)", false},
        {"cut before start time", "12 (bash) S 1 2 3 0 -1 4194304 10 0 0 0 7 3 0 0", false},
        {"parent beyond any identifier",
         "12 (x) S 4294967296 2 3 0 -1 4194304 10 0 0 0 7 3 0 0 20 0 1 0 4242", false},
        {"letters where numbers go", "12 (bash) S 1 2 3 0 -1 x 10 0 0 0 7 3 0 0 20 0 1 0 4242",
         false},
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto stat = parseStat(c.text);
        ASSERT_EQ(stat.has_value(), c.parses);
        if (c.parses) {
            EXPECT_EQ(stat->state, 'Z');
            EXPECT_EQ(stat->parentPid, 41U);
            EXPECT_EQ(stat->userTicks, 7U);
            EXPECT_EQ(stat->kernelTicks, 3U);
            EXPECT_EQ(stat->childUserTicks, 11U);
            EXPECT_EQ(stat->childKernelTicks, 5U);
            EXPECT_EQ(stat->startTicks, 4242U);
        }
    }
}

// Only the character counts and call counts are taken, and read_bytes and write_bytes are passed
// over. An empty wchar value fails the whole parse.
TEST(ParseIo, TakesCharactersAndCallsAndNeedsAllFour) {
    const auto io = parseIo(
        "rchar: 1000\nwchar: 2000\nsyscr: 30\nsyscw: 40\nread_bytes: 4096\nwrite_bytes: 0\n");
    ASSERT_TRUE(io);
    EXPECT_EQ(io->readBytes, 1000U);
    EXPECT_EQ(io->writeBytes, 2000U);
    EXPECT_EQ(io->readCalls, 30U);
    EXPECT_EQ(io->writeCalls, 40U);

    EXPECT_FALSE(parseIo(""));
    EXPECT_FALSE(parseIo("rchar: 1000\nwchar: 2000\nsyscr: 30\n"));  // cut short
    EXPECT_FALSE(parseIo("rchar: 1000\nwchar: \nsyscr: 30\nsyscw: 40\n"));
}

// Private memory is VmData plus VmStk, 1200 + 132 = 1332, with VmExe left out. Resident is VmRSS
// and its peak is VmHWM. Name and Pid with no Vm lines, as a kernel thread shows, read as zero. A
// text cut before Pid fails, and so does one holding VmHWM and VmRSS without VmData and VmStk.
TEST(ParseStatusMemory, SumsPrivateMemoryAndReadsKernelThreadsAsZero) {
    const auto memory = parseStatusMemory(
        "Name:\tt\nPid:\t5\nVmPeak:\t 9000 kB\nVmHWM:\t  3000 kB\nVmRSS:\t  2500 kB\n"
        "VmData:\t  1200 kB\nVmStk:\t   132 kB\nVmExe:\t 10 kB\n");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->residentKb, 2500U);
    EXPECT_EQ(memory->residentPeakKb, 3000U);
    EXPECT_EQ(memory->privateKb, 1332U);

    const auto kernelThread = parseStatusMemory("Name:\tkworker/0:1\nPid:\t9\nThreads:\t1\n");
    ASSERT_TRUE(kernelThread);
    EXPECT_EQ(kernelThread->residentKb, 0U);
    EXPECT_EQ(kernelThread->privateKb, 0U);

    EXPECT_FALSE(parseStatusMemory(""));
    EXPECT_FALSE(parseStatusMemory("Name:\tt\n"));  // cut before Pid
    EXPECT_FALSE(parseStatusMemory("Name:\tt\nPid:\t5\nVmHWM:\t 3000 kB\nVmRSS:\t 2500 kB\n"));
}

}  // namespace
}  // namespace tarnel::linux_platform
