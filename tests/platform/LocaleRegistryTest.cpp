/*
 * Checks the locale and registry answers the Linux platform gives: a code page and locale
 * identifier chosen from the locale variables, and registry values served from fixture proc and
 * sys trees or from built-in tables. The locale cases pass LC_ALL, LC_CTYPE and LANG straight to
 * characterLocaleName instead of setting the environment. They then feed the chosen name to both
 * lookups. The registry tests build a LinuxPlatform over a TempTree, open a key, query values and
 * close it, with success, more-data and not-found statuses as the Win32 registry reports them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LocaleCodes.h"
#include "tests/helpers/TempTree.h"

namespace tarnel {
namespace {

using linux_platform::characterLocaleName;
using linux_platform::codePageOfLocale;
using linux_platform::localeIdOfLocale;

// Read across the rows: a UTF-8 or utf8 encoding suffix gives 65001, and any other encoding or
// none gives 1252. A language part of exactly ja gives 0x411, and any other, jam included, gives
// 0x409. An empty variable counts as unset, so the last row falls through to LANG, while POSIX in
// LC_ALL wins over a Japanese LC_CTYPE.
TEST(LocaleCodes, FollowTheLocaleThatGovernsCharacterTypes) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        std::uint32_t codePage;
        std::uint32_t localeId;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1252, 0x409},
        {nullptr, nullptr, "C.UTF-8", 65001, 0x409},
        {nullptr, nullptr, "en_US.utf8", 65001, 0x409},
        {nullptr, nullptr, "de_DE.ISO-8859-1", 1252, 0x409},
        {nullptr, nullptr, "ja_JP.UTF-8", 65001, 0x411},
        {nullptr, nullptr, "ja_JP.eucJP", 1252, 0x411},
        {nullptr, nullptr, "ja", 1252, 0x411},
        {nullptr, nullptr, "jam_JM.UTF-8@euro", 65001, 0x409},
        {nullptr, "ja_JP.UTF-8", "en_US.ISO-8859-1", 65001, 0x411},
        {"POSIX", "ja_JP.UTF-8", "ja_JP.UTF-8", 1252, 0x409},
        {"", "", "en_GB.UTF-8", 65001, 0x409},
    };
    for (const Case& c : cases) {
        // Tracing the chosen name rather than the row shows, on a failure, which of the three
        // variables won.
        const std::string_view name = characterLocaleName(c.lcAll, c.lcCtype, c.lang);
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(codePageOfLocale(name), c.codePage);
        EXPECT_EQ(localeIdOfLocale(name), c.localeId);
    }
}

// The registry's processor clock comes from fixture trees; the font table needs none.
class RegistryTest : public ::testing::Test {
  protected:
    // Builds a new platform on each call so that it sees the tree as the test last left it. It
    // opens the first processor key, reads ~MHz into a four-byte buffer and returns that value, or
    // 0 when the query fails. The status goes out through the pointer so the caller can check a
    // failure, and on success the value must be a four-byte DWORD.
    std::uint32_t queryMhz(LONG* status) {
        LinuxPlatform platform(tree.path("proc"), tree.path("sys"));
        HKEY key = 0;
        EXPECT_EQ(platform.RegOpenKeyA(HKEY_LOCAL_MACHINE,
                                       "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", &key),
                  ERROR_SUCCESS);
        std::uint32_t mhz = 0;
        std::uint32_t type = 0;
        std::uint32_t cb = sizeof(mhz);
        *status = platform.RegQueryValueExA(key, "~MHz", &type,
                                            reinterpret_cast<std::uint8_t*>(&mhz), &cb);
        if (*status == ERROR_SUCCESS) {
            EXPECT_EQ(type, REG_DWORD);
            EXPECT_EQ(cb, 4U);
        }
        EXPECT_EQ(platform.RegCloseKey(key), ERROR_SUCCESS);
        return mhz;
    }

    // Temporary folder holding the proc and sys fixture files that each platform is built over.
    test::TempTree tree;
};

// The clock steps down its sources. base_frequency 2400000 kHz gives 2400, then cpuinfo_max_freq
// 3600000 gives 3600, then cpuinfo's 1999.7 rounds to 2000. With no source left, the query reports
// not found.
TEST_F(RegistryTest, ProcessorClockPrefersCpufreqBaseThenMaximumThenCpuinfo) {
    tree.write("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1999.7\n");
    tree.write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");
    tree.write("sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "2400000\n");
    LONG status = 0;
    EXPECT_EQ(queryMhz(&status), 2400U);

    tree.remove("sys/devices/system/cpu/cpu0/cpufreq/base_frequency");
    EXPECT_EQ(queryMhz(&status), 3600U);

    // Removing the whole cpufreq folder leaves proc/cpuinfo as the only source.
    tree.remove("sys/devices/system/cpu/cpu0/cpufreq");
    EXPECT_EQ(queryMhz(&status), 2000U);

    // A cpuinfo without a cpu MHz line leaves no source, so the key still opens but its value is
    // missing.
    tree.write("proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\n");
    queryMhz(&status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
}

// The key path uses GetACP, so it matches whatever code page the platform reports. A first query
// with no buffer learns the size, which counts the terminating NUL: 10 bytes for Monospace. A
// four-byte buffer gets ERROR_MORE_DATA with the needed size written back, and a value name
// matches whatever its case.
TEST_F(RegistryTest, FixedWidthFontOfTheReportedCodePage) {
    LinuxPlatform platform(tree.path("proc"), tree.path("sys"));
    const std::string keyPath = "MIME\\Database\\Codepage\\" + std::to_string(platform.GetACP());
    HKEY key = 0;
    ASSERT_EQ(platform.RegOpenKeyA(HKEY_CLASSES_ROOT, keyPath.c_str(), &key), ERROR_SUCCESS);

    std::uint32_t cb = 0;
    std::uint32_t type = 0;
    ASSERT_EQ(platform.RegQueryValueExA(key, "FixedWidthFont", &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, sizeof("Monospace"));
    EXPECT_EQ(type, REG_SZ);

    std::uint8_t small[4] = {};
    cb = sizeof(small);
    EXPECT_EQ(platform.RegQueryValueExA(key, "FixedWidthFont", &type, small, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, sizeof("Monospace"));

    char font[64] = {};
    cb = sizeof(font);
    ASSERT_EQ(platform.RegQueryValueExA(key, "fixedwidthfont", &type,
                                        reinterpret_cast<std::uint8_t*>(font), &cb),
              ERROR_SUCCESS);
    EXPECT_STREQ(font, "Monospace");
    // A value that exists under the processor key is not found under this one.
    EXPECT_EQ(
        platform.RegQueryValueExA(key, "~MHz", &type, reinterpret_cast<std::uint8_t*>(font), &cb),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform.RegCloseKey(key), ERROR_SUCCESS);
}

// Keys exist only under their own root and index. The 932 code page key is absent, the processor
// key is absent under HKEY_CLASSES_ROOT, and only processor 0 is served. Closing a handle that was
// never opened reports not found.
TEST_F(RegistryTest, UnknownKeysAreNotFound) {
    LinuxPlatform platform(tree.path("proc"), tree.path("sys"));
    HKEY key = 0;
    EXPECT_EQ(platform.RegOpenKeyA(HKEY_CLASSES_ROOT, "MIME\\Database\\Codepage\\932", &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform.RegOpenKeyA(HKEY_CLASSES_ROOT,
                                   "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform.RegOpenKeyA(HKEY_LOCAL_MACHINE,
                                   "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform.RegCloseKey(12345), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace tarnel
