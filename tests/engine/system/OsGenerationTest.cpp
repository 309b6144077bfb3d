/*
 * Checks osGenerationOf, which maps a major version, minor version and platform id to a generation
 * code; usesNewerCounters; and readOsGeneration, which passes on the version the platform reports.
 * The same version can map to different codes under the two platform ids. Each combination in the
 * table that matches no known version, all zeros among them, maps to 13.
 */
#include <gtest/gtest.h>

#include "engine/system/OsGeneration.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {
namespace {

TEST(OsGeneration, MapsEveryKnownVersionAndCallsTheRestNew) {
    const struct {
        std::uint32_t major, minor, platformId;
        OsGeneration code;
    } cases[] = {
        {3, 51, VER_PLATFORM_WIN32_NT, 3},
        {4, 0, VER_PLATFORM_WIN32_WINDOWS, 0},
        {4, 0, VER_PLATFORM_WIN32_NT, 4},
        {4, 10, VER_PLATFORM_WIN32_WINDOWS, 1},
        {4, 90, VER_PLATFORM_WIN32_WINDOWS, 2},
        {4, 1, VER_PLATFORM_WIN32_WINDOWS, 13},
        {5, 0, VER_PLATFORM_WIN32_NT, 5},
        {5, 1, VER_PLATFORM_WIN32_NT, 6},
        {5, 2, VER_PLATFORM_WIN32_NT, 7},
        {5, 3, VER_PLATFORM_WIN32_NT, 13},
        {6, 0, VER_PLATFORM_WIN32_NT, 8},
        {6, 1, VER_PLATFORM_WIN32_NT, 9},
        {6, 2, VER_PLATFORM_WIN32_NT, 10},
        {6, 3, VER_PLATFORM_WIN32_NT, 11},
        {6, 4, VER_PLATFORM_WIN32_NT, 13},
        {10, 0, VER_PLATFORM_WIN32_NT, 12},
        {10, 7, VER_PLATFORM_WIN32_NT, 12},
        {11, 0, VER_PLATFORM_WIN32_NT, 13},
        {0, 0, 0, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(osGenerationOf(c.major, c.minor, c.platformId), c.code)
            << c.major << "." << c.minor << " platform " << c.platformId;
    }
}

TEST(OsGeneration, UnknownVersionsCountAsNewer) {
    // 8 gives false; 9 and the unknown code 13 give true.
    EXPECT_FALSE(usesNewerCounters(8));
    EXPECT_TRUE(usesNewerCounters(9));
    EXPECT_TRUE(usesNewerCounters(osGenerationOf(6, 4, VER_PLATFORM_WIN32_NT)));
}

TEST(OsGeneration, ReadsTheVersionTheSystemReports) {
    ScriptedPlatform platform;
    platform.version.dwMajorVersion = 4;
    platform.version.dwMinorVersion = 0;
    platform.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    // Version 4.0 gives 0 or 4 depending only on the platform id.
    EXPECT_EQ(readOsGeneration(platform), 0);
    platform.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    EXPECT_EQ(readOsGeneration(platform), 4);
}

}  // namespace
}  // namespace tarnel
