#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TempTree.h"

namespace tarnel {
namespace {

// /proc/meminfo read here independently of the platform, in kB.
std::map<std::string, std::uint64_t> meminfo() {
    std::map<std::string, std::uint64_t> fields;
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb) {
        fields[key.substr(0, key.size() - 1)] = kb;
        std::getline(in, unit);
    }
    return fields;
}

TEST(LinuxMachine, MemoryStatusAgreesWithMeminfo) {
    LinuxPlatform platform;
    MEMORYSTATUSEX status;
    ASSERT_TRUE(platform.GlobalMemoryStatusEx(&status));
    auto m = meminfo();
    EXPECT_EQ(status.ullTotalPhys, m["MemTotal"] * 1024);
    EXPECT_EQ(status.ullTotalPageFile, (m["MemTotal"] + m["SwapTotal"]) * 1024);
    // The available figures move while the machine works.
    const auto bytes = [](std::uint64_t kb) { return static_cast<double>(kb) * 1024; };
    EXPECT_NEAR(static_cast<double>(status.ullAvailPhys), bytes(m["MemAvailable"]),
                256.0 * (1 << 20));
    const double commitLeft = bytes(m["MemTotal"] + m["SwapTotal"]) - bytes(m["Committed_AS"]);
    EXPECT_NEAR(static_cast<double>(status.ullAvailPageFile), std::max(commitLeft, 0.0),
                256.0 * (1 << 20));

    MEMORYSTATUS older;
    platform.GlobalMemoryStatus(&older);
    EXPECT_EQ(older.dwTotalPhys, status.ullTotalPhys);
    EXPECT_EQ(older.dwTotalPageFile, status.ullTotalPageFile);
}

TEST(LinuxMachine, PageFileIsTheCommitLimitAndItsRestNeverNegative) {
    test::TempTree tree;
    const std::string head = "MemTotal: 1000 kB\nMemAvailable: 600 kB\nSwapTotal: 500 kB\n";
    tree.write("proc/meminfo", head + "Committed_AS: 700 kB\n");
    LinuxPlatform platform(tree.path("proc"), tree.path("sys"));
    MEMORYSTATUSEX status;
    ASSERT_TRUE(platform.GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPhys, 1000U * 1024);
    EXPECT_EQ(status.ullAvailPhys, 600U * 1024);
    EXPECT_EQ(status.ullTotalPageFile, 1500U * 1024);
    EXPECT_EQ(status.ullAvailPageFile, 800U * 1024);

    tree.write("proc/meminfo", head + "Committed_AS: 2000 kB\n");
    ASSERT_TRUE(platform.GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullAvailPageFile, 0U);

    tree.write("proc/meminfo", "MemTotal: 1000 kB\nSwapTotal: 500 kB\n");
    EXPECT_FALSE(platform.GlobalMemoryStatusEx(&status));
    MEMORYSTATUS older;
    older.dwTotalPhys = 7;
    platform.GlobalMemoryStatus(&older);
    EXPECT_EQ(older.dwTotalPhys, 0U);
}

TEST(LinuxMachine, IdentityFigures) {
    LinuxPlatform platform;
    SYSTEM_INFO info;
    platform.GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, static_cast<std::uint32_t>(sysconf(_SC_NPROCESSORS_ONLN)));

    OSVERSIONINFOA version;
    ASSERT_TRUE(platform.GetVersionExA(&version));
    EXPECT_EQ(version.dwMajorVersion, 10U);
    EXPECT_EQ(version.dwMinorVersion, 0U);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);

    char expected[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(expected, sizeof(expected)), 0);
    char name[256];
    std::uint32_t size = sizeof(name);
    ASSERT_TRUE(platform.GetComputerNameA(name, &size));
    EXPECT_STREQ(name, expected);
    EXPECT_EQ(size, std::strlen(expected));
    size = static_cast<std::uint32_t>(std::strlen(expected));  // no room for the terminator
    EXPECT_FALSE(platform.GetComputerNameA(name, &size));
    EXPECT_EQ(size, std::strlen(expected) + 1);
}

TEST(LinuxMachine, ClocksMoveForward) {
    LinuxPlatform platform;
    const std::uint32_t start = platform.timeGetTime();
    const std::uint64_t tsc = platform.readTimeStampCounter();
    platform.Sleep(20);
    EXPECT_GE(static_cast<std::uint32_t>(platform.timeGetTime() - start), 20U);
#if defined(__x86_64__)
    EXPECT_TRUE(platform.hasTimeStampCounter());  // every x86-64 processor has one
    EXPECT_GT(platform.readTimeStampCounter(), tsc);
#endif
}

}  // namespace
}  // namespace tarnel
