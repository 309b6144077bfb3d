// Regions and modules made from maps texts: every row of the region table, the tiling, the ELF
// check per file and text that is not maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/MapsText.h"

namespace tarnel::linux_platform {

static void PrintTo(const Region& r, std::ostream* out) {
    *out << std::hex << "{" << r.start << "-" << r.end << " state " << r.state << " protect "
         << r.protect << " type " << r.type << "}";
}

namespace {

// An executable and a library (its offset-0 mapping not its first) that are ELF, a data file
// mapped three ways, anonymous memory of each kind, the special mappings and [vsyscall] above the
// top. Paths hold spaces, parentheses and the deleted mark.
constexpr const char* kMaps =
    "00400000-00401000 r--p 00000000 08:01 100                        /opt/my tools/tool (x)\n"
    "00401000-00403000 r-xp 00001000 08:01 100                        /opt/my tools/tool (x)\n"
    "00403000-00404000 rw-p 00003000 08:01 100                        /opt/my tools/tool (x)\n"
    "00404000-00405000 rwxp 00004000 08:01 100                        /opt/my tools/tool (x)\n"
    "00405000-00406000 ---p 00005000 08:01 100                        /opt/my tools/tool (x)\n"
    "00600000-00700000 rw-p 00000000 00:00 0                          [heap]\n"
    "10000000-10001000 rw-s 00000000 08:01 200                        /data/file with spaces\n"
    "10001000-10002000 rw-p 00001000 08:01 200                        /data/file with spaces\n"
    "10002000-10003000 rwxp 00002000 08:01 200                        /data/file with spaces\n"
    "20000000-20001000 rw-s 00000000 00:01 1234                       /dev/zero (deleted)\n"
    "20001000-20002000 rwxp 00000000 00:00 0 \n"
    "20002000-20003000 --xp 00000000 00:00 0 \n"
    "20003000-20004000 -w-p 00000000 00:00 0 \n"
    "20004000-20005000 ---p 00000000 00:00 0 \n"
    "7f0000000000-7f0000001000 r-xp 00010000 fe:00 300                /lib/libz.so.1 (deleted)\n"
    "7f0000001000-7f0000002000 r--p 00000000 fe:00 300                /lib/libz.so.1 (deleted)\n"
    "7f0000003000-7f0000004000 r--p 00000000 fe:00 400                /usr/share/locale/data\n"
    "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0                  [stack]\n"
    "7ffc00100000-7ffc00102000 r-xp 00000000 00:00 0                  [vdso]\n"
    "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0          [vsyscall]\n";

constexpr std::uint64_t kToolStart = 0x400000;
constexpr std::uint64_t kLibzStart = 0x7f0000001000;

class MapsTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(parseMaps(kMaps, mappings));
        markImages(mappings, [this](std::uint64_t address) {
            probed.push_back(address);
            return address == kToolStart || address == kLibzStart;
        });
    }

    std::vector<Mapping> mappings;
    std::vector<std::uint64_t> probed;
};

TEST_F(MapsTextTest, RegionsTileUserSpaceWithTheirStateProtectionAndType) {
    std::vector<Region> regions;
    tileRegions(mappings, regions);
    const std::vector<Region> expected = {
        {0, 0x400000, MEM_FREE, 0, 0},
        {0x400000, 0x401000, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE},
        {0x401000, 0x403000, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE},
        {0x403000, 0x404000, MEM_COMMIT, PAGE_WRITECOPY, MEM_IMAGE},
        {0x404000, 0x405000, MEM_COMMIT, PAGE_EXECUTE_WRITECOPY, MEM_IMAGE},
        {0x405000, 0x406000, MEM_RESERVE, 0, MEM_IMAGE},
        {0x406000, 0x600000, MEM_FREE, 0, 0},
        {0x600000, 0x700000, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE},
        {0x700000, 0x10000000, MEM_FREE, 0, 0},
        {0x10000000, 0x10001000, MEM_COMMIT, PAGE_READWRITE, MEM_MAPPED},
        {0x10001000, 0x10002000, MEM_COMMIT, PAGE_WRITECOPY, MEM_MAPPED},
        {0x10002000, 0x10003000, MEM_COMMIT, PAGE_EXECUTE_WRITECOPY, MEM_MAPPED},
        {0x10003000, 0x20000000, MEM_FREE, 0, 0},
        {0x20000000, 0x20001000, MEM_COMMIT, PAGE_READWRITE, MEM_MAPPED},
        {0x20001000, 0x20002000, MEM_COMMIT, PAGE_EXECUTE_READWRITE, MEM_PRIVATE},
        {0x20002000, 0x20003000, MEM_COMMIT, PAGE_EXECUTE, MEM_PRIVATE},
        {0x20003000, 0x20004000, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE},
        {0x20004000, 0x20005000, MEM_RESERVE, 0, MEM_PRIVATE},
        {0x20005000, 0x7f0000000000, MEM_FREE, 0, 0},
        {0x7f0000000000, 0x7f0000001000, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE},
        {0x7f0000001000, 0x7f0000002000, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE},
        {0x7f0000002000, 0x7f0000003000, MEM_FREE, 0, 0},
        {0x7f0000003000, 0x7f0000004000, MEM_COMMIT, PAGE_READONLY, MEM_MAPPED},
        {0x7f0000004000, 0x7ffc00000000, MEM_FREE, 0, 0},
        {0x7ffc00000000, 0x7ffc00021000, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE},
        {0x7ffc00021000, 0x7ffc00100000, MEM_FREE, 0, 0},
        {0x7ffc00100000, 0x7ffc00102000, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE},
        {0x7ffc00102000, kUserSpaceTop, MEM_FREE, 0, 0},
    };
    EXPECT_EQ(regions, expected);
}

TEST_F(MapsTextTest, EachFileIsProbedOnceAtItsOffsetZeroMapping) {
    const std::vector<std::uint64_t> expected = {kToolStart, 0x10000000, 0x20000000, kLibzStart,
                                                 0x7f0000003000};
    EXPECT_EQ(probed, expected);
}

TEST_F(MapsTextTest, PathsRunToTheLineEnd) {
    ASSERT_EQ(mappings.size(), 19U);
    EXPECT_EQ(mappings[0].path, "/opt/my tools/tool (x)");
    EXPECT_EQ(mappings[9].path, "/dev/zero (deleted)");
    EXPECT_EQ(mappings[10].path, "");
    EXPECT_EQ(mappings[14].path, "/lib/libz.so.1 (deleted)");
    EXPECT_EQ(mappings[14].device, std::uint64_t{0xfe} << 32);
    EXPECT_EQ(mappings[14].offset, 0x10000U);
}

TEST_F(MapsTextTest, ModulesGroupEachElfFileWithTheExecutableFirst) {
    const auto modules = listModules(mappings, "/lib/libz.so.1 (deleted)", 42);
    ASSERT_EQ(modules.size(), 2U);
    EXPECT_STREQ(modules[0].szExePath, "/lib/libz.so.1 (deleted)");
    EXPECT_STREQ(modules[0].szModule, "libz.so.1 (deleted)");
    EXPECT_EQ(modules[0].modBaseAddr, 0x7f0000000000U);
    EXPECT_EQ(modules[0].modBaseSize, 0x2000U);
    EXPECT_EQ(modules[0].th32ProcessID, 42U);
    EXPECT_STREQ(modules[1].szExePath, "/opt/my tools/tool (x)");
    EXPECT_STREQ(modules[1].szModule, "tool (x)");
    EXPECT_EQ(modules[1].modBaseAddr, 0x400000U);
    EXPECT_EQ(modules[1].modBaseSize, 0x6000U);

    // Without a known executable they stand by base.
    const auto byBase = listModules(mappings, "", 42);
    ASSERT_EQ(byBase.size(), 2U);
    EXPECT_EQ(byBase[0].modBaseAddr, 0x400000U);
    EXPECT_EQ(byBase[1].modBaseAddr, 0x7f0000000000U);
}

TEST(MapsText, TextThatIsNotMapsFails) {
    const char* const broken[] = {
        "00400000 r--p 00000000 08:01 1 /x\n",
        "00401000-00400000 r--p 00000000 08:01 1 /x\n",
        "00400000-00401000 r--q 00000000 08:01 1 /x\n",
        "00400000-00401000 rw 00000000 08:01 1 /x\n",
        "00400000-00401000 r--p 00000000 0801 1 /x\n",
        "00400000-00401000 r--p 00000000 08:01 /x\n",
        "00400000-00401000 r--p 00000000 08:01 1x /x\n",
        "0040g000-00401000 r--p 00000000 08:01 1 /x\n",
        // Out of order, and overlapping.
        "00500000-00501000 r--p 00000000 00:00 0\n00400000-00401000 r--p 00000000 00:00 0\n",
        "00400000-00402000 r--p 00000000 00:00 0\n00401000-00403000 r--p 00000000 00:00 0\n",
        "00400000-00401000 r--p 00000000 00:00 0\n\n00402000-00403000 r--p 00000000 00:00 0\n",
    };
    std::vector<Mapping> mappings;
    for (const char* text : broken) {
        EXPECT_FALSE(parseMaps(text, mappings)) << text;
    }
    // A last line without its line end is whole.
    ASSERT_TRUE(parseMaps("00400000-00401000 r--p 00000000 00:00 0", mappings));
    EXPECT_EQ(mappings.size(), 1U);
}

}  // namespace
}  // namespace tarnel::linux_platform
