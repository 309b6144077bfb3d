// Mapping records made from maps texts: their fields and backing, the ELF check per file and text
// that is not maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/MapsText.h"

namespace tarnel::linux_platform {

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

// Starts of the tool's and libz's offset-0 mappings, the only two addresses the probe in SetUp
// answers as ELF.
constexpr std::uint64_t kToolStart = 0x400000;
constexpr std::uint64_t kLibzStart = 0x7f0000001000;

// Each test gets kMaps parsed and then marked. markImages calls the probe with a mapping's start
// address, and the probe records each address and answers true only for the two ELF starts. A file
// judged ELF makes all of its mappings ElfFile, including libz's first line, which lies below its
// offset-0 mapping.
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

// Mappings of a file probed as ELF are ElfFile whatever their permissions, while the data file,
// probed false, stays File. The shared mapping of a deleted /dev/zero counts as shared anonymous,
// and unnamed inode-0 mappings are private anonymous whatever their permissions. [vsyscall] yields
// no record, so 19 backings stand for 20 lines.
TEST_F(MapsTextTest, EachMappingTellsWhatBacksIt) {
    const std::vector<Backing> expected = {
        Backing::ElfFile,
        Backing::ElfFile,
        Backing::ElfFile,
        Backing::ElfFile,
        Backing::ElfFile,
        Backing::Heap,
        Backing::File,
        Backing::File,
        Backing::File,
        Backing::SharedAnonymous,
        Backing::PrivateAnonymous,
        Backing::PrivateAnonymous,
        Backing::PrivateAnonymous,
        Backing::PrivateAnonymous,
        Backing::ElfFile,
        Backing::ElfFile,
        Backing::File,
        Backing::Stack,
        Backing::Vdso,
    };
    std::vector<Backing> backings;
    for (const Mapping& m : mappings) {
        backings.push_back(m.backing);
    }
    EXPECT_EQ(backings, expected);

    // Anonymous memory by its name and sharing.
    std::vector<Mapping> named;
    // SysV shared memory and anon_shmem names are shared anonymous, an anon: name is private
    // anonymous, and vvar is special.
    ASSERT_TRUE(
        parseMaps("1000-2000 rw-s 00000000 00:01 0 /SYSV00000000 (deleted)\n"
                  "2000-3000 rw-p 00000000 00:00 0 [anon:cache]\n"
                  "3000-4000 r--p 00000000 00:00 0 [vvar]\n"
                  "4000-5000 rw-s 00000000 00:00 0 [anon_shmem:x]\n",
                  named));
    ASSERT_EQ(named.size(), 4U);
    EXPECT_EQ(named[0].backing, Backing::SharedAnonymous);
    EXPECT_EQ(named[1].backing, Backing::PrivateAnonymous);
    EXPECT_EQ(named[2].backing, Backing::Special);
    EXPECT_EQ(named[3].backing, Backing::SharedAnonymous);
}

// The probe runs once per file, at the mapping whose offset is 0, in text order: the tool, the
// data file, libz at its second line, and the locale data. Heap, stack, anonymous and special
// mappings and the deleted /dev/zero are not probed.
TEST_F(MapsTextTest, EachFileIsProbedOnceAtItsOffsetZeroMapping) {
    const std::vector<std::uint64_t> expected = {kToolStart, 0x10000000, kLibzStart,
                                                 0x7f0000003000};
    EXPECT_EQ(probed, expected);
}

// A path runs from after the inode's padding to the line end, keeping inner spaces, parentheses
// and the deleted mark. An unnamed mapping's trailing space leaves an empty path. Device numbers
// read as hex, so fe becomes 0xfe.
TEST_F(MapsTextTest, RecordsHoldEveryFieldAndPathsRunToTheLineEnd) {
    ASSERT_EQ(mappings.size(), 19U);
    EXPECT_EQ(mappings[0].path, "/opt/my tools/tool (x)");
    EXPECT_EQ(mappings[9].path, "/dev/zero (deleted)");
    EXPECT_EQ(mappings[10].path, "");
    const Mapping& libz = mappings[14];
    EXPECT_EQ(libz.path, "/lib/libz.so.1 (deleted)");
    EXPECT_EQ(libz.start, 0x7f0000000000U);
    EXPECT_EQ(libz.end, 0x7f0000001000U);
    EXPECT_TRUE(libz.read && !libz.write && libz.execute && !libz.shared);
    EXPECT_EQ(libz.deviceMajor, 0xfeU);
    EXPECT_EQ(libz.deviceMinor, 0U);
    EXPECT_EQ(libz.inode, 300U);
    EXPECT_EQ(libz.offset, 0x10000U);
    EXPECT_TRUE(mappings[6].shared);
    EXPECT_EQ(mappings.back().end, 0x7ffc00102000U);  // [vsyscall] lies above the top

    // Parsed again into the same records, a shorter text leaves only its own.
    ASSERT_TRUE(parseMaps("00600000-00700000 rw-p 00000000 00:00 0 [heap]\n", mappings));
    ASSERT_EQ(mappings.size(), 1U);
    EXPECT_EQ(mappings[0].path, "[heap]");
    EXPECT_EQ(mappings[0].inode, 0U);
    EXPECT_EQ(mappings[0].backing, Backing::Heap);
}

// Each text fails and leaves the output empty. The cases are a missing end address, an end before
// its start, a sharing flag other than p or s, a short permission field, a device without its
// colon, a missing or non-numeric inode and a non-hex address. Across lines they are a start below
// the previous end, an overlap and a blank line.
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
        // Three placeholder records make it visible when a failed parse leaves records behind.
        mappings.resize(3);
        EXPECT_FALSE(parseMaps(text, mappings)) << text;
        EXPECT_TRUE(mappings.empty()) << text;
    }
    // A last line without its line end is whole.
    ASSERT_TRUE(parseMaps("00400000-00401000 r--p 00000000 00:00 0", mappings));
    EXPECT_EQ(mappings.size(), 1U);
}

}  // namespace
}  // namespace tarnel::linux_platform
