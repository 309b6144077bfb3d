// The address-space operations against a real child process: its mappings against its maps read
// directly, the bytes it wrote, its ELF files, and its C library heaps, sound and spoilt.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"
#include "tests/platform/LinuxChildTest.h"

namespace tarnel {
namespace {

// Maps lines starting at or above this are dropped by readMaps; the first test checks that
// userSpaceTop reports the same value and that no mapping read ends past it.
constexpr std::uint64_t kTop = 0x7ffffffff000;
constexpr std::uint64_t kPage = 4096;
// Far from where the kernel places anything by itself.
constexpr std::uint64_t kArea = 0x100000000000;
// 64 MiB: an arena heap's identifier is taken as its block's address rounded down to this, e.g.
// 0x7f0004123450 & ~(kArenaHeapAlign - 1) gives 0x7f0004000000.
constexpr std::uint64_t kArenaHeapAlign = std::uint64_t{64} << 20;

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Base 16 accepts the "0x" that hex writes; std::stoull throws on text without digits, and the
// exception fails the test.
std::uint64_t parseHex(const std::string& text) {
    return std::stoull(text, nullptr, 16);
}

// One /proc maps line split into its fields; path stays empty for an anonymous mapping.
struct MapsLine {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string perms;
    std::uint64_t offset = 0;
    std::string device;
    std::uint64_t inode = 0;
    std::string path;
};

// The child's maps below the top, read here without the platform.
std::vector<MapsLine> readMaps(std::uint32_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<MapsLine> lines;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range;
        std::string offset;
        MapsLine m;
        // range is "start-end" and offset is hex, so both are converted below; the inode is
        // decimal and is read straight into m.inode.
        fields >> range >> m.perms >> offset >> m.device >> m.inode;
        m.offset = std::stoull(offset, nullptr, 16);
        m.start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        m.end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        // The rest of the line after the spaces is the path, which may itself hold spaces, as in
        // "lib x.so" or a " (deleted)" suffix.
        std::getline(fields >> std::ws, m.path);
        // Only lines below kTop are kept, the same set readMappings is expected to return.
        if (m.start < kTop) {
            lines.push_back(m);
        }
    }
    return lines;
}

class LinuxInspectionTest : public test::LinuxChildTest {
  protected:
    // A fresh reference on each call, so every call sees the maps as they are now; a failed read
    // adds a non-fatal failure and returns whatever was filled.
    std::vector<Mapping> mappings() {
        std::vector<Mapping> all;
        EXPECT_TRUE(platform.readMappings(open(), all));
        return all;
    }

    // Matches a mapping's start exactly, not an address inside it; after recording the failure it
    // returns a default Mapping so the caller goes on checking.
    Mapping mappingAt(std::uint64_t address) {
        for (const Mapping& m : mappings()) {
            if (m.start == address) {
                return m;
            }
        }
        ADD_FAILURE() << "no mapping at " << hex(address);
        return {};
    }

    std::vector<std::uint64_t> heapIds() {
        std::vector<std::uint64_t> ids;
        EXPECT_TRUE(platform.readHeaps(open(), ids));
        return ids;
    }

    // SIZE_MAX asks for every block of the heap.
    std::vector<HeapBlock> entries(std::uint64_t heapId) {
        std::vector<HeapBlock> all;
        EXPECT_TRUE(platform.readHeapBlocks(open(), heapId, SIZE_MAX, all));
        return all;
    }

    // Where the chunk that holds an entry's block ends: a block in use reaches 8 bytes into the
    // next chunk's header, a free one ends at it.
    static std::uint64_t chunkEnd(const HeapBlock& e) {
        // Example: an in-use entry at A with size 20008 ends at A + 20000, where the next chunk's
        // header begins, so the next entry sits at A + 20016; a free entry at A with size 30000
        // ends at A + 30000.
        return e.address + e.size - (e.free ? 0 : 8);
    }

    // The entries' chunks follow one another without gap or overlap, each block behind its
    // chunk's 16-byte header.
    static void expectTiled(const std::vector<HeapBlock>& list) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            // ASSERT returns from this helper at the first break, so one gap is reported once
            // instead of for every later entry.
            ASSERT_EQ(list[i].address, chunkEnd(list[i - 1]) + 16) << "entry " << i;
        }
    }

    std::uint64_t usableSize(std::uint64_t block) {
        // Parsed as decimal; an answer without digits throws and fails the test.
        return std::stoull(child->ask("usable " + hex(block)));
    }

    // The first "[heap]" line of the child's maps, read without the platform; a default MapsLine
    // follows a recorded failure if there is none.
    MapsLine mainHeap() {
        for (const MapsLine& m : readMaps(pid)) {
            if (m.path == "[heap]") {
                return m;
            }
        }
        ADD_FAILURE() << "no [heap]";
        return {};
    }

    // ASSERT here only returns from the helper, so a wrong answer is recorded but the calling test
    // goes on.
    void ask(const std::string& command, const std::string& answer = "ok") {
        ASSERT_EQ(child->ask(command), answer) << command;
    }

    test::TempTree tree;
};

TEST_F(LinuxInspectionTest, MappingsAreTheMapsLinesBelowTheTop) {
    // A mapping the test placed itself, so the comparison covers more than the child's startup
    // mappings.
    ask("map " + hex(kArea) + " 8192 rw 3");
    // Three prefilled entries, one with a stale path: readMappings must replace the vector's
    // contents and size, not append to or keep them.
    std::vector<Mapping> read(3);
    read[1].path = "left over";
    ASSERT_TRUE(platform.readMappings(open(), read));
    const auto lines = readMaps(pid);
    // The child is idle between the two readings, so both views must match line for line and in
    // order.
    ASSERT_EQ(read.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MapsLine& line = lines[i];
        const Mapping& m = read[i];
        SCOPED_TRACE(line.path + " at " + hex(line.start));
        EXPECT_EQ(m.start, line.start);
        EXPECT_EQ(m.end, line.end);
        // Rebuilds the maps permission text, e.g. readable, writable and private gives "rw-p".
        EXPECT_EQ(std::string({m.read ? 'r' : '-', m.write ? 'w' : '-', m.execute ? 'x' : '-',
                               m.shared ? 's' : 'p'}),
                  line.perms);
        EXPECT_EQ(m.offset, line.offset);
        // The device field is "major:minor" in hex, e.g. "fd:01" gives 253 and 1.
        EXPECT_EQ(m.deviceMajor,
                  std::stoul(line.device.substr(0, line.device.find(':')), nullptr, 16));
        EXPECT_EQ(m.deviceMinor,
                  std::stoul(line.device.substr(line.device.find(':') + 1), nullptr, 16));
        EXPECT_EQ(m.inode, line.inode);
        EXPECT_EQ(m.path, line.path);
        // kTop + 1 lets a mapping end exactly at the top.
        EXPECT_LT(m.end, kTop + 1);
    }
    EXPECT_EQ(platform.userSpaceTop(), kTop);
}

TEST_F(LinuxInspectionTest, KnownMappingsReadWithTheirPermissionsAndBacking) {
    // Names with spaces and parentheses check that paths are kept whole.
    const std::string data = tree.path("data file (1)");
    tree.write("data file (1)", std::string(2 * kPage, 'd'));
    const std::string elf = tree.path("lib x.so");
    // A copy of the test child's own executable serves as an ELF file.
    std::filesystem::copy_file(TARNEL_TEST_CHILD_PATH, elf);

    struct Case {
        std::string command;  // the address is put in front of it
        const char* perms;
        Backing backing;
    };
    const Case cases[] = {
        {"8192 r 1", "r--p", Backing::PrivateAnonymous},
        {"8192 rwx 1", "rwxp", Backing::PrivateAnonymous},
        {"8192 none 1", "---p", Backing::PrivateAnonymous},
        {"8192 rw 1 shared", "rw-s", Backing::SharedAnonymous},
        {"file rw private " + data, "rw-p", Backing::File},
        {"file rw shared " + data, "rw-s", Backing::File},
        {"file r private " + elf, "r--p", Backing::ElfFile},
    };
    // Each case gets a place 16 MiB (0x1000000) after the previous one, so every mapping stays
    // separate and mappingAt finds it at its own start.
    std::uint64_t at = kArea;
    for (const Case& c : cases) {
        const bool file = c.command.starts_with("file ");
        // File cases become "mapfile <address> <rest>", with substr(5) dropping "file "; the
        // others become "map <address> <command>".
        ask((file ? "mapfile " : "map ") + hex(at) + " " + c.command.substr(file ? 5 : 0));
        SCOPED_TRACE(c.command);
        const Mapping m = mappingAt(at);
        EXPECT_EQ(std::string({m.read ? 'r' : '-', m.write ? 'w' : '-', m.execute ? 'x' : '-',
                               m.shared ? 's' : 'p'}),
                  c.perms);
        EXPECT_EQ(m.backing, c.backing);
        at += 0x1000000;
    }
    // The kernel's own mappings, and the executable's.
    std::map<Backing, std::string> named;
    for (const Mapping& m : mappings()) {
        // emplace keeps the first path seen for each kind of backing.
        named.emplace(m.backing, m.path);
    }
    EXPECT_EQ(named[Backing::Heap], "[heap]");
    EXPECT_EQ(named[Backing::Stack], "[stack]");
    EXPECT_EQ(named[Backing::Vdso], "[vdso]");
    const std::string exe = std::filesystem::canonical(TARNEL_TEST_CHILD_PATH).string();
    // Every mapping of the child's executable, whatever its permissions, must be known as ELF.
    for (const Mapping& m : mappings()) {
        if (m.path == exe) {
            EXPECT_EQ(m.backing, Backing::ElfFile) << hex(m.start);
        }
    }
}

TEST_F(LinuxInspectionTest, ReadDeliversTheBytesUpToAnInaccessiblePage) {
    ask("map " + hex(kArea) + " 8192 rw 7");
    // An inaccessible page directly after the 8192 readable bytes, so a longer read runs into it.
    ask("map " + hex(kArea + 8192) + " 4096 none 0");
    const ProcessRef process = open();
    // Three pages are asked for, but only the first two are readable.
    std::vector<std::uint8_t> bytes(3 * kPage);
    ASSERT_EQ(platform.readMemory(process, kArea, bytes), 8192U);
    for (std::size_t i = 0; i < 8192; ++i) {
        // The child filled its mapping with 7 + i, wrapping at 256.
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(7 + i)) << "byte " << i;
    }
    EXPECT_EQ(platform.readMemory(process, kArea + 5000, std::span(bytes.data(), 50)), 50U);
    // Offset 5000 holds (7 + 5000) mod 256 = 143, reached through the cast.
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(7 + 5000));
    EXPECT_EQ(bytes[49], static_cast<std::uint8_t>(7 + 5049));

    // A read starting on the inaccessible page, or on the unmapped page before kArea, delivers
    // nothing.
    EXPECT_EQ(platform.readMemory(process, kArea + 8192, std::span(bytes.data(), 16)), 0U);
    EXPECT_EQ(platform.readMemory(process, kArea - kPage, std::span(bytes.data(), 16)), 0U);
    // Reading needs a reference for reading.
    const ProcessRef ender = platform.openProcess(pid, ProcessUse::End).process;
    ASSERT_TRUE(ender);
    EXPECT_EQ(platform.readMemory(ender, kArea, std::span(bytes.data(), 16)), 0U);
}

TEST_F(LinuxInspectionTest, ElfFilesAreKnownByTheirMagicEvenWhenDeleted) {
    const std::string elf = tree.path("lib dir/lib x.so");
    // The directory has to exist first, because copy_file creates no parent directories.
    tree.makeDirectory("lib dir");
    std::filesystem::copy_file(TARNEL_TEST_CHILD_PATH, elf);
    tree.write("data", std::string(kPage, 'd'));
    ask("mapfile " + hex(kArea) + " r private " + elf);
    ask("mapfile " + hex(kArea + 0x1000000) + " r private " + tree.path("data"));
    // The file is removed while mapped, so maps shows its path with " (deleted)" and the platform
    // must still know it as ELF.
    std::filesystem::remove(elf);

    const Mapping copy = mappingAt(kArea);
    EXPECT_EQ(copy.path, elf + " (deleted)");
    EXPECT_EQ(copy.backing, Backing::ElfFile);
    // A data file mapped the same way stays File, so ELF is told from the contents rather than
    // from how it was mapped.
    EXPECT_EQ(mappingAt(kArea + 0x1000000).backing, Backing::File);
    const auto lines = readMaps(pid);
    // libc is found by its file name alone, wherever it is installed.
    const auto libc = std::find_if(lines.begin(), lines.end(), [](const MapsLine& m) {
        return std::filesystem::path(m.path).filename().string().starts_with("libc.so");
    });
    ASSERT_NE(libc, lines.end());
    for (const Mapping& m : mappings()) {
        if (m.path == libc->path) {
            EXPECT_EQ(m.backing, Backing::ElfFile) << hex(m.start);
        }
    }
}

// Each entry is the block as the program sees it: at the address malloc gave, of the size the
// program may use. "Free" is the allocator's own view: a block it keeps in a per-thread cache
// stays in use there, while a large block goes back as a free chunk.
TEST_F(LinuxInspectionTest, MainHeapListsItsBlocksWhereMallocPutThem) {
    // 500 bytes freed at once; as the comment above says, such a block is expected to stay in use,
    // with its usable size.
    const auto cached = parseHex(child->ask("malloc 500"));
    ask("free " + hex(cached));
    // Larger than any free chunk the child has, so they come one after another from the top.
    const auto first = parseHex(child->ask("block 20000 65"));
    const auto second = parseHex(child->ask("malloc 30000"));
    const auto third = parseHex(child->ask("malloc 40000"));
    ask("free " + hex(second));
    // Together with expectTiled, second = first + 20016 makes first's entry end at first + 20000,
    // so its size is 20008; third = second + 30016 does the same for second.
    ASSERT_EQ(second, first + 20016);
    ASSERT_EQ(third, second + 30016);

    const MapsLine heap = mainHeap();
    const auto ids = heapIds();
    ASSERT_FALSE(ids.empty());
    // The main heap comes first among the identifiers and is named by the start of the [heap]
    // mapping.
    EXPECT_EQ(ids[0], heap.start);

    const auto list = entries(heap.start);
    ASSERT_FALSE(list.empty());
    expectTiled(list);
    // The first chunk's header sits at the heap's start, so the first block begins 16 bytes in.
    EXPECT_EQ(list.front().address, heap.start + 16);
    // The last entry is the top chunk: it is free and reaches the end of the [heap] mapping.
    EXPECT_EQ(list.back().address + list.back().size, heap.end);
    EXPECT_EQ(list.back().free, true) << "the top";

    std::map<std::uint64_t, const HeapBlock*> byAddress;
    for (const HeapBlock& e : list) {
        byAddress[e.address] = &e;
    }
    // second is free, so its size runs from second to third's header: 30016 - 16 = 30000.
    const struct {
        std::uint64_t block;
        std::uint64_t size;
        bool free;
    } known[] = {
        {cached, usableSize(cached), false},
        {first, usableSize(first), false},
        {second, 30000, true},
        {third, usableSize(third), false},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(hex(k.block));
        const auto found = byAddress.find(k.block);
        ASSERT_NE(found, byAddress.end());
        EXPECT_EQ(found->second->size, k.size);
        EXPECT_EQ(found->second->free, k.free);
    }

    // Read from an entry's address, the bytes are the block's own, from its first.
    std::vector<std::uint8_t> bytes(byAddress[first]->size);
    ASSERT_EQ(platform.readMemory(open(), first, bytes), bytes.size());
    for (std::size_t i = 0; i < 20000; ++i) {
        // "block 20000 65" made the child write 65 + i, wrapping at 256.
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(65 + i)) << "byte " << i;
    }
}

TEST_F(LinuxInspectionTest, ThreadArenaHeapIsFound) {
    // The child allocates in another thread and answers the block's address; rounding that down to
    // 64 MiB gives the identifier of the heap expected to hold it.
    const auto block = parseHex(child->ask("thread 5000"));
    const std::uint64_t heapId = block & ~(kArenaHeapAlign - 1);
    const auto ids = heapIds();
    // At least the main heap and the thread's heap.
    ASSERT_GE(ids.size(), 2U);
    EXPECT_EQ(ids[0], mainHeap().start);
    EXPECT_NE(std::find(ids.begin(), ids.end(), heapId), ids.end());

    const Mapping region = mappingAt(heapId);
    // The arena heap is an ordinary private, readable and writable anonymous mapping that starts
    // exactly at the identifier.
    EXPECT_TRUE(region.read && region.write && !region.execute && !region.shared);
    EXPECT_EQ(region.backing, Backing::PrivateAnonymous);

    const auto list = entries(heapId);
    ASSERT_FALSE(list.empty());
    expectTiled(list);
    // Something precedes the first block, so the first entry starts strictly above the identifier,
    // not at a fixed offset as in the main heap.
    EXPECT_GT(list.front().address, heapId);
    // The walk is only bounded by the mapping's end; it need not reach it.
    EXPECT_LE(list.back().address + list.back().size, region.end);
    EXPECT_EQ(list.back().free, true) << "the top";
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const HeapBlock& e) { return e.address == block; });
    ASSERT_NE(found, list.end());
    EXPECT_EQ(found->size, usableSize(block));
    EXPECT_FALSE(found->free);

    // The first blocks only, into storage that is reused.
    std::vector<HeapBlock> first(7);
    ASSERT_TRUE(platform.readHeapBlocks(open(), heapId, 2, first));
    EXPECT_EQ(first, std::vector<HeapBlock>(list.begin(), list.begin() + 2));

    // An address that is no heap's identifier, inside a heap or elsewhere.
    EXPECT_FALSE(platform.readHeapBlocks(open(), heapId + kPage, 10, first));
    EXPECT_TRUE(first.empty());
    // The lowest mapping's start is expected to be no heap's identifier either.
    EXPECT_FALSE(platform.readHeapBlocks(open(), mappings().at(0).start, 10, first));
}

TEST_F(LinuxInspectionTest, SpoiltChunkEndsItsHeapsWalk) {
    // Each mode has the child spoil a chunk and answer its address; the address rounded to 64 MiB
    // is taken as the identifier of the heap the chunk lies in.
    for (const char* mode : {"zero", "misaligned", "past", "loop", "mmapped"}) {
        SCOPED_TRACE(mode);
        const auto spoilt = parseHex(child->ask(std::string("corrupt ") + mode));
        const std::uint64_t heapId = spoilt & ~(kArenaHeapAlign - 1);
        const auto list = entries(heapId);
        ASSERT_FALSE(list.empty());
        expectTiled(list);
        // The walk stops at the spoilt chunk: the last entry's chunk ends exactly where the spoilt
        // one begins, so every chunk before it is still listed.
        EXPECT_EQ(chunkEnd(list.back()), spoilt);
    }
    // The child lived through being read.
    EXPECT_EQ(child->ask("pid"), std::to_string(pid));
}

TEST_F(LinuxInspectionTest, GoneProcessAnswersNothing) {
    // Opened, and the heap located, while the child lives, because its maps go away with it.
    const ProcessRef early = open();
    ASSERT_TRUE(early);
    const std::uint64_t heap = mainHeap().start;
    // Once reaped, every read through the old reference must fail or deliver zero bytes.
    child->reap();
    std::vector<Mapping> read;
    EXPECT_FALSE(platform.readMappings(early, read));
    std::uint8_t bytes[16];
    EXPECT_EQ(platform.readMemory(early, heap, bytes), 0U);
    std::vector<std::uint64_t> ids;
    EXPECT_FALSE(platform.readHeaps(early, ids));
    std::vector<HeapBlock> blocks;
    EXPECT_FALSE(platform.readHeapBlocks(early, heap, 10, blocks));
}

TEST_F(LinuxInspectionTest, ReferenceNeverReadsALaterProcessWithTheSameId) {
    const ProcessRef early = open();
    ASSERT_TRUE(early);
    child->reap();
    // Starts a new child with the same identifier; that needs privilege, and the test is skipped
    // without it.
    auto successor = test::TestChild::startWithPid(static_cast<pid_t>(pid));
    if (!successor) {
        GTEST_SKIP() << "choosing a process identifier needs privilege";
    }
    ASSERT_EQ(successor->ask("pid"), std::to_string(pid));
    std::vector<Mapping> read;
    EXPECT_FALSE(platform.readMappings(early, read));
    // Bytes that the new process has are not read through the old one's reference.
    const std::uint64_t heap = mainHeap().start;
    std::uint8_t bytes[16];
    EXPECT_EQ(platform.readMemory(early, heap, bytes), 0U);
    // A fresh reference does read the successor, so the zero above comes from the stale reference
    // and not from the address.
    EXPECT_EQ(platform.readMemory(open(), heap, bytes), sizeof bytes);
}

}  // namespace
}  // namespace tarnel
