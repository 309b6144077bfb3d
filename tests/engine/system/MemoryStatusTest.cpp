/*
 * Checks memoryFiguresOf on byte counts, readMemoryStatus and readProcessorCount against a
 * ScriptedPlatform. readMemoryStatus uses the extended memory status while that call succeeds and
 * the older status structure when it fails; both give the same four whole-megabyte figures.
 */
#include <gtest/gtest.h>

#include "engine/system/MemoryStatus.h"
#include "engine/system/ProcessorCount.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

TEST(MemoryStatus, InUseIsTheDifferenceRoundedDownToWholeMegabytes) {
    // Used is 3221225471 bytes, one short of 3 GB, and rounds down to 3071 MB. The page file's
    // extra 1048575 bytes, under 1 MB, drop out of the 12288 total, and page file used is 11 GB
    // plus those bytes, which gives 11264.
    const MemoryFigures f = memoryFiguresOf(8ULL << 30, (8ULL << 30) - 3221225471ULL,
                                            (12ULL << 30) + 1048575, 1ULL << 30);
    EXPECT_EQ(f.physMemUsedMb, 3071);
    EXPECT_EQ(f.physMemTotalMb, 8192);
    EXPECT_EQ(f.pageFileUsedMb, 11264);
    EXPECT_EQ(f.pageFileTotalMb, 12288);
}

TEST(MemoryStatus, FallsBackToTheOlderCallWhenTheExtendedOneFails) {
    ScriptedPlatform platform;
    platform.memoryEx.ullTotalPhys = 16ULL << 30;
    platform.memoryEx.ullAvailPhys = 4ULL << 30;
    platform.memoryEx.ullTotalPageFile = 20ULL << 30;
    platform.memoryEx.ullAvailPageFile = 10ULL << 30;
    platform.memory.dwTotalPhys = 2ULL << 30;
    platform.memory.dwAvailPhys = 1ULL << 30;
    platform.memory.dwTotalPageFile = 3ULL << 30;
    platform.memory.dwAvailPageFile = 512ULL << 20;

    const MemoryFigures ex = readMemoryStatus(platform);
    EXPECT_EQ(ex.physMemUsedMb, 12288);
    EXPECT_EQ(ex.physMemTotalMb, 16384);
    EXPECT_EQ(ex.pageFileUsedMb, 10240);
    EXPECT_EQ(ex.pageFileTotalMb, 20480);

    // With the extended call failing, the older values of 2 GB, 1 GB, 3 GB and 512 MB give 1024,
    // 2048, 2560 and 3072.
    platform.memoryExFails = true;
    const MemoryFigures older = readMemoryStatus(platform);
    EXPECT_EQ(older.physMemUsedMb, 1024);
    EXPECT_EQ(older.physMemTotalMb, 2048);
    EXPECT_EQ(older.pageFileUsedMb, 2560);
    EXPECT_EQ(older.pageFileTotalMb, 3072);
}

TEST(ProcessorCount, IsTheSystemsCountAndNeverZero) {
    ScriptedPlatform platform;
    platform.processors = 12;
    EXPECT_EQ(readProcessorCount(platform), 12u);
    platform.processors = 0;
    // A count of 0 from the platform is reported as 1.
    EXPECT_EQ(readProcessorCount(platform), 1u);
}

}  // namespace
}  // namespace tarnel
