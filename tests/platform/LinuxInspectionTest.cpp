// The address-space operations against a real child process: the region walk against the child's
// maps read directly, the bytes it wrote, its modules, and its C library heaps, sound and spoilt.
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

using test::kRead;

constexpr std::uint64_t kTop = 0x7ffffffff000;
constexpr std::uint64_t kPage = 4096;
// Far from where the kernel places anything by itself.
constexpr std::uint64_t kArea = 0x100000000000;
constexpr std::uint64_t kArenaHeapAlign = std::uint64_t{64} << 20;

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::uint64_t parseHex(const std::string& text) {
    return std::stoull(text, nullptr, 16);
}

struct MapsLine {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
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
        std::string skip;
        fields >> range >> skip >> skip >> skip >> skip;
        MapsLine m;
        m.start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        m.end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        std::getline(fields >> std::ws, m.path);
        if (m.start < kTop) {
            lines.push_back(m);
        }
    }
    return lines;
}

// The lowest start and the highest end of the mappings of one path.
std::pair<std::uint64_t, std::uint64_t> rangeOf(const std::vector<MapsLine>& lines,
                                                const std::string& path) {
    std::pair<std::uint64_t, std::uint64_t> range{~std::uint64_t{0}, 0};
    for (const MapsLine& m : lines) {
        if (m.path == path) {
            range.first = std::min(range.first, m.start);
            range.second = std::max(range.second, m.end);
        }
    }
    return range;
}

class LinuxInspectionTest : public test::LinuxChildTest {
  protected:
    // VirtualQueryEx from 0 until it fails; failedAt is where it did.
    std::vector<MEMORY_BASIC_INFORMATION> walk(const ProcessHandle& h, std::uint64_t& failedAt) {
        std::vector<MEMORY_BASIC_INFORMATION> regions;
        std::uint64_t address = 0;
        MEMORY_BASIC_INFORMATION info;
        while (platform.VirtualQueryEx(h, address, &info, sizeof info) == sizeof info) {
            regions.push_back(info);
            if (info.RegionSize == 0) {
                ADD_FAILURE() << "empty region at " << hex(address);
                break;
            }
            address = info.BaseAddress + info.RegionSize;
        }
        failedAt = address;
        return regions;
    }

    MEMORY_BASIC_INFORMATION query(std::uint64_t address) {
        MEMORY_BASIC_INFORMATION info;
        EXPECT_EQ(platform.VirtualQueryEx(open(), address, &info, sizeof info), sizeof info)
            << hex(address);
        return info;
    }

    std::vector<MODULEENTRY32> modules() {
        ToolhelpSnapshot snapshot = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
        EXPECT_TRUE(snapshot);
        std::vector<MODULEENTRY32> all;
        MODULEENTRY32 module;
        for (bool more = platform.Module32First(snapshot, &module); more;
             more = platform.Module32Next(snapshot, &module)) {
            EXPECT_EQ(module.th32ProcessID, pid);
            all.push_back(module);
        }
        return all;
    }

    std::vector<std::uint64_t> heapIds() {
        ToolhelpSnapshot snapshot = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
        EXPECT_TRUE(snapshot);
        std::vector<std::uint64_t> ids;
        HEAPLIST32 heap;
        for (bool more = platform.Heap32ListFirst(snapshot, &heap); more;
             more = platform.Heap32ListNext(snapshot, &heap)) {
            EXPECT_EQ(heap.th32ProcessID, pid);
            ids.push_back(heap.th32HeapID);
        }
        return ids;
    }

    std::vector<HEAPENTRY32> entries(std::uint64_t heapId) {
        std::vector<HEAPENTRY32> all;
        HEAPENTRY32 entry;
        for (bool more = platform.Heap32First(&entry, pid, heapId); more;
             more = platform.Heap32Next(&entry)) {
            EXPECT_EQ(entry.th32ProcessID, pid);
            EXPECT_EQ(entry.th32HeapID, heapId);
            EXPECT_TRUE(entry.dwFlags == LF32_FIXED || entry.dwFlags == LF32_FREE);
            all.push_back(entry);
        }
        return all;
    }

    // Where the chunk that holds an entry's block ends: a block in use reaches 8 bytes into the
    // next chunk's header, a free one ends at it.
    static std::uint64_t chunkEnd(const HEAPENTRY32& e) {
        return e.dwAddress + e.dwBlockSize - (e.dwFlags == LF32_FREE ? 0 : 8);
    }

    // The entries' chunks follow one another without gap or overlap, each block behind its
    // chunk's 16-byte header.
    static void expectTiled(const std::vector<HEAPENTRY32>& list) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            ASSERT_EQ(list[i].dwAddress, chunkEnd(list[i - 1]) + 16) << "entry " << i;
        }
    }

    std::uint64_t usableSize(std::uint64_t block) {
        return std::stoull(child->ask("usable " + hex(block)));
    }

    MapsLine mainHeap() {
        for (const MapsLine& m : readMaps(pid)) {
            if (m.path == "[heap]") {
                return m;
            }
        }
        ADD_FAILURE() << "no [heap]";
        return {};
    }

    void ask(const std::string& command, const std::string& answer = "ok") {
        ASSERT_EQ(child->ask(command), answer) << command;
    }

    test::TempTree tree;
};

TEST_F(LinuxInspectionTest, WalkTilesUserSpaceAsTheMapsShow) {
    ask("map " + hex(kArea) + " 8192 rw 3");
    const ProcessHandle h = open();
    std::uint64_t failedAt = 0;
    const auto regions = walk(h, failedAt);
    const auto lines = readMaps(pid);
    EXPECT_EQ(failedAt, kTop);
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions.front().BaseAddress, 0U);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> mapped;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const MEMORY_BASIC_INFORMATION& r = regions[i];
        if (i > 0) {
            ASSERT_EQ(r.BaseAddress, regions[i - 1].BaseAddress + regions[i - 1].RegionSize);
        }
        if (r.State == MEM_FREE) {
            EXPECT_EQ(r.Protect, 0U);
            EXPECT_EQ(r.Type, 0U);
            EXPECT_TRUE(i == 0 || regions[i - 1].State != MEM_FREE) << "two gaps side by side";
        } else {
            mapped.emplace_back(r.BaseAddress, r.BaseAddress + r.RegionSize);
        }
    }
    EXPECT_EQ(regions.back().BaseAddress + regions.back().RegionSize, kTop);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    for (const MapsLine& m : lines) {
        expected.emplace_back(m.start, m.end);
    }
    EXPECT_EQ(mapped, expected);

    MEMORY_BASIC_INFORMATION info;
    EXPECT_EQ(platform.VirtualQueryEx(h, kTop, &info, sizeof info), 0U);
    EXPECT_EQ(platform.VirtualQueryEx(h, ~std::uint64_t{0}, &info, sizeof info), 0U);
    EXPECT_EQ(platform.VirtualQueryEx(h, 0, &info, sizeof info - 1), 0U);
    ASSERT_EQ(platform.VirtualQueryEx(h, kTop - 1, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress + info.RegionSize, kTop);
}

TEST_F(LinuxInspectionTest, KnownRegionsReadWithTheirStateProtectionAndType) {
    const std::string data = tree.path("data file (1)");
    tree.write("data file (1)", std::string(2 * kPage, 'd'));
    const std::string elf = tree.path("lib x.so");
    std::filesystem::copy_file(TARNEL_TEST_CHILD_PATH, elf);
    const auto elfSize = (std::filesystem::file_size(elf) + kPage - 1) / kPage * kPage;

    struct Case {
        std::string command;  // the address is put in front of it
        std::uint64_t size;
        std::uint32_t state;
        std::uint32_t protect;
        std::uint32_t type;
    };
    const Case cases[] = {
        {"8192 r 1", 8192, MEM_COMMIT, PAGE_READONLY, MEM_PRIVATE},
        {"8192 rw 1", 8192, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE},
        {"8192 rx 1", 8192, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_PRIVATE},
        {"8192 rwx 1", 8192, MEM_COMMIT, PAGE_EXECUTE_READWRITE, MEM_PRIVATE},
        {"8192 none 1", 8192, MEM_RESERVE, 0, MEM_PRIVATE},
        {"8192 rw 1 shared", 8192, MEM_COMMIT, PAGE_READWRITE, MEM_MAPPED},
        {"file rw private " + data, 8192, MEM_COMMIT, PAGE_WRITECOPY, MEM_MAPPED},
        {"file rwx private " + data, 8192, MEM_COMMIT, PAGE_EXECUTE_WRITECOPY, MEM_MAPPED},
        {"file rw shared " + data, 8192, MEM_COMMIT, PAGE_READWRITE, MEM_MAPPED},
        {"file r private " + elf, elfSize, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE},
    };
    std::uint64_t at = kArea;
    for (const Case& c : cases) {
        const bool file = c.command.starts_with("file ");
        ask((file ? "mapfile " : "map ") + hex(at) + " " + c.command.substr(file ? 5 : 0));
        SCOPED_TRACE(c.command);
        const MEMORY_BASIC_INFORMATION whole = query(at);
        EXPECT_EQ(whole.BaseAddress, at);
        EXPECT_EQ(whole.RegionSize, c.size);
        EXPECT_EQ(whole.State, c.state);
        EXPECT_EQ(whole.Protect, c.protect);
        EXPECT_EQ(whole.Type, c.type);
        // Inside a region the answer starts at the address's page.
        const MEMORY_BASIC_INFORMATION inside = query(at + kPage + 5);
        EXPECT_EQ(inside.BaseAddress, at + kPage);
        EXPECT_EQ(inside.AllocationBase, at);
        EXPECT_EQ(inside.RegionSize, c.size - kPage);
        EXPECT_EQ(inside.Protect, c.protect);
        at += 0x1000000;
    }
}

TEST_F(LinuxInspectionTest, ReadDeliversTheBytesUpToAnInaccessiblePage) {
    ask("map " + hex(kArea) + " 8192 rw 7");
    ask("map " + hex(kArea + 8192) + " 4096 none 0");
    const ProcessHandle h = open();
    std::vector<std::uint8_t> bytes(3 * kPage);
    std::size_t n = 99;
    EXPECT_FALSE(platform.ReadProcessMemory(h, kArea, bytes.data(), bytes.size(), &n));
    ASSERT_EQ(n, 8192U);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(7 + i)) << "byte " << i;
    }
    EXPECT_TRUE(platform.ReadProcessMemory(h, kArea + 5000, bytes.data(), 50, &n));
    EXPECT_EQ(n, 50U);
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(7 + 5000));
    EXPECT_EQ(bytes[49], static_cast<std::uint8_t>(7 + 5049));

    EXPECT_FALSE(platform.ReadProcessMemory(h, kArea + 8192, bytes.data(), 16, &n));
    EXPECT_EQ(n, 0U);
    EXPECT_FALSE(platform.ReadProcessMemory(h, kArea - kPage, bytes.data(), 16, &n));
    EXPECT_EQ(n, 0U);
    // Reading needs the right to read.
    const ProcessHandle queryOnly = platform.OpenProcess(PROCESS_QUERY_INFORMATION, pid);
    ASSERT_TRUE(queryOnly);
    EXPECT_FALSE(platform.ReadProcessMemory(queryOnly, kArea, bytes.data(), 16, &n));
    EXPECT_EQ(n, 0U);
}

TEST_F(LinuxInspectionTest, ModulesAreTheElfFilesWithTheExecutableFirst) {
    const std::string elf = tree.path("lib dir/lib x.so");
    tree.makeDirectory("lib dir");
    std::filesystem::copy_file(TARNEL_TEST_CHILD_PATH, elf);
    tree.write("data", std::string(kPage, 'd'));
    ask("mapfile " + hex(kArea) + " r private " + elf);
    ask("mapfile " + hex(kArea + 0x1000000) + " r private " + tree.path("data"));
    std::filesystem::remove(elf);

    const auto list = modules();
    const auto lines = readMaps(pid);
    ASSERT_FALSE(list.empty());
    const std::string exe = std::filesystem::canonical(TARNEL_TEST_CHILD_PATH).string();
    EXPECT_EQ(list[0].szExePath, exe);
    EXPECT_STREQ(list[0].szModule, "tarnel_test_child");
    const auto exeRange = rangeOf(lines, exe);
    EXPECT_EQ(list[0].modBaseAddr, exeRange.first);
    EXPECT_EQ(list[0].modBaseSize, exeRange.second - exeRange.first);

    const auto libc = std::find_if(lines.begin(), lines.end(), [](const MapsLine& m) {
        return std::filesystem::path(m.path).filename().string().starts_with("libc.so");
    });
    ASSERT_NE(libc, lines.end());
    const auto libcModule = std::find_if(list.begin(), list.end(), [&](const MODULEENTRY32& m) {
        return m.szExePath == libc->path;
    });
    ASSERT_NE(libcModule, list.end());
    EXPECT_EQ(libcModule->szModule, std::filesystem::path(libc->path).filename().string());
    const auto libcRange = rangeOf(lines, libc->path);
    EXPECT_EQ(libcModule->modBaseAddr, libcRange.first);
    EXPECT_EQ(libcModule->modBaseSize, libcRange.second - libcRange.first);

    const auto copy = std::find_if(list.begin(), list.end(), [&](const MODULEENTRY32& m) {
        return m.szExePath == elf + " (deleted)";
    });
    ASSERT_NE(copy, list.end());
    EXPECT_STREQ(copy->szModule, "lib x.so (deleted)");
    EXPECT_EQ(copy->modBaseAddr, kArea);
    EXPECT_EQ(query(kArea).Type, static_cast<std::uint32_t>(MEM_IMAGE));

    EXPECT_EQ(query(kArea + 0x1000000).Type, static_cast<std::uint32_t>(MEM_MAPPED));
    for (const MODULEENTRY32& m : list) {
        EXPECT_NE(m.szExePath, tree.path("data"));
        EXPECT_EQ(std::count_if(list.begin(), list.end(),
                                [&](const MODULEENTRY32& other) {
                                    return std::string_view(other.szExePath) == m.szExePath;
                                }),
                  1)
            << m.szExePath;
    }
}

// Each entry is the block as the program sees it: at the address malloc gave, of the size the
// program may use. "Free" is the allocator's own view: a block it keeps in a per-thread cache
// stays in use there, while a large block goes back as a free chunk.
TEST_F(LinuxInspectionTest, MainHeapListsItsBlocksWhereMallocPutThem) {
    const auto cached = parseHex(child->ask("malloc 500"));
    ask("free " + hex(cached));
    // Larger than any free chunk the child has, so they come one after another from the top.
    const auto first = parseHex(child->ask("block 20000 65"));
    const auto second = parseHex(child->ask("malloc 30000"));
    const auto third = parseHex(child->ask("malloc 40000"));
    ask("free " + hex(second));
    ASSERT_EQ(second, first + 20016);
    ASSERT_EQ(third, second + 30016);

    const MapsLine heap = mainHeap();
    const auto ids = heapIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], heap.start);

    const auto list = entries(heap.start);
    ASSERT_FALSE(list.empty());
    expectTiled(list);
    EXPECT_EQ(list.front().dwAddress, heap.start + 16);
    EXPECT_EQ(list.back().dwAddress + list.back().dwBlockSize, heap.end);
    EXPECT_EQ(list.back().dwFlags, LF32_FREE) << "the top";

    std::map<std::uint64_t, const HEAPENTRY32*> byAddress;
    for (const HEAPENTRY32& e : list) {
        byAddress[e.dwAddress] = &e;
    }
    const struct {
        std::uint64_t block;
        std::uint64_t size;
        std::uint32_t flags;
    } known[] = {
        {cached, usableSize(cached), LF32_FIXED},
        {first, usableSize(first), LF32_FIXED},
        {second, 30000, LF32_FREE},
        {third, usableSize(third), LF32_FIXED},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(hex(k.block));
        const auto found = byAddress.find(k.block);
        ASSERT_NE(found, byAddress.end());
        EXPECT_EQ(found->second->dwBlockSize, k.size);
        EXPECT_EQ(found->second->dwFlags, k.flags);
    }

    // Read from an entry's address, the bytes are the block's own, from its first.
    std::vector<std::uint8_t> bytes(byAddress[first]->dwBlockSize);
    std::size_t n = 0;
    ASSERT_TRUE(platform.ReadProcessMemory(open(), first, bytes.data(), bytes.size(), &n));
    for (std::size_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(65 + i)) << "byte " << i;
    }
}

TEST_F(LinuxInspectionTest, ThreadArenaHeapIsFound) {
    const auto block = parseHex(child->ask("thread 5000"));
    const std::uint64_t heapId = block & ~(kArenaHeapAlign - 1);
    const auto ids = heapIds();
    ASSERT_GE(ids.size(), 2U);
    EXPECT_EQ(ids[0], mainHeap().start);
    EXPECT_NE(std::find(ids.begin(), ids.end(), heapId), ids.end());

    const MEMORY_BASIC_INFORMATION region = query(heapId);
    EXPECT_EQ(region.BaseAddress, heapId);
    EXPECT_EQ(region.Protect, static_cast<std::uint32_t>(PAGE_READWRITE));
    EXPECT_EQ(region.Type, static_cast<std::uint32_t>(MEM_PRIVATE));

    const auto list = entries(heapId);
    ASSERT_FALSE(list.empty());
    expectTiled(list);
    EXPECT_GT(list.front().dwAddress, heapId);
    EXPECT_LE(list.back().dwAddress + list.back().dwBlockSize, heapId + region.RegionSize);
    EXPECT_EQ(list.back().dwFlags, LF32_FREE) << "the top";
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const HEAPENTRY32& e) { return e.dwAddress == block; });
    ASSERT_NE(found, list.end());
    EXPECT_EQ(found->dwBlockSize, usableSize(block));
    EXPECT_EQ(found->dwFlags, LF32_FIXED);

    // Next continues only from the entry it delivered last.
    HEAPENTRY32 entry;
    ASSERT_TRUE(platform.Heap32First(&entry, pid, heapId));
    HEAPENTRY32 stranger = entry;
    stranger.dwAddress += 16;
    EXPECT_FALSE(platform.Heap32Next(&stranger));
    EXPECT_TRUE(platform.Heap32Next(&entry));

    // An address that is no heap's identifier, inside a heap or elsewhere.
    EXPECT_FALSE(platform.Heap32First(&entry, pid, heapId + kPage));
    EXPECT_FALSE(platform.Heap32First(&entry, pid, modules().at(0).modBaseAddr));
}

TEST_F(LinuxInspectionTest, SpoiltChunkEndsItsHeapsWalk) {
    for (const char* mode : {"zero", "misaligned", "past", "loop", "mmapped"}) {
        SCOPED_TRACE(mode);
        const auto spoilt = parseHex(child->ask(std::string("corrupt ") + mode));
        const std::uint64_t heapId = spoilt & ~(kArenaHeapAlign - 1);
        const auto list = entries(heapId);
        ASSERT_FALSE(list.empty());
        expectTiled(list);
        EXPECT_EQ(chunkEnd(list.back()), spoilt);
    }
    // The child lived through being read.
    EXPECT_EQ(child->ask("pid"), std::to_string(pid));
}

TEST_F(LinuxInspectionTest, GoneProcessAnswersNothing) {
    const ProcessHandle early = open();
    ASSERT_TRUE(early);
    const std::uint64_t heap = mainHeap().start;
    child->reap();
    MEMORY_BASIC_INFORMATION info;
    EXPECT_EQ(platform.VirtualQueryEx(early, 0, &info, sizeof info), 0U);
    std::uint8_t bytes[16];
    std::size_t n = 99;
    EXPECT_FALSE(platform.ReadProcessMemory(early, heap, bytes, sizeof bytes, &n));
    EXPECT_EQ(n, 0U);
    EXPECT_FALSE(platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid));
    HEAPENTRY32 entry;
    EXPECT_FALSE(platform.Heap32First(&entry, pid, heap));
}

TEST_F(LinuxInspectionTest, HandleNeverReadsALaterProcessWithTheSameId) {
    const ProcessHandle early = open();
    ASSERT_TRUE(early);
    child->reap();
    auto successor = test::TestChild::startWithPid(static_cast<pid_t>(pid));
    if (!successor) {
        GTEST_SKIP() << "choosing a process identifier needs privilege";
    }
    ASSERT_EQ(successor->ask("pid"), std::to_string(pid));
    MEMORY_BASIC_INFORMATION info;
    EXPECT_EQ(platform.VirtualQueryEx(early, 0, &info, sizeof info), 0U);
    // Bytes that the new process has are not read through the old one's handle.
    const std::uint64_t heap = mainHeap().start;
    std::uint8_t bytes[16];
    std::size_t n = 99;
    EXPECT_FALSE(platform.ReadProcessMemory(early, heap, bytes, sizeof bytes, &n));
    EXPECT_EQ(n, 0U);
    EXPECT_TRUE(platform.ReadProcessMemory(open(), heap, bytes, sizeof bytes, &n));
}

}  // namespace
}  // namespace tarnel
