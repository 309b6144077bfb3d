// What the platform interface promises its callers, checked on both platforms alike: most of the
// program's tests run on the scripted one, so it must answer every call as Linux does, wrong
// calls included. Names read PlatformContract/Linux.X and PlatformContract/Scripted.X.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/contract/ContractWorlds.h"

namespace tarnel::test {
namespace {

constexpr std::uint32_t kQuery = PROCESS_QUERY_INFORMATION;
constexpr std::uint32_t kRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
constexpr std::uint32_t kAll = kRead | PROCESS_TERMINATE;

template <class World>
class PlatformContract : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.start()); }

    Platform& platform() { return world.platform; }
    ProcessHandle open(std::uint32_t access = kRead) {
        return world.platform.OpenProcess(access, world.pid);
    }
    std::string baseName() const { return world.exePath.substr(world.exePath.rfind('/') + 1); }

    std::vector<std::uint32_t> listed() {
        std::vector<std::uint32_t> ids(1 << 16);
        std::uint32_t bytes = 0;
        EXPECT_TRUE(platform().EnumProcesses(ids.data(), static_cast<std::uint32_t>(ids.size() * 4),
                                             &bytes));
        ids.resize(bytes / 4);
        return ids;
    }

    // Every process query through h fails and writes nothing.
    void expectNoProcessQuery(const ProcessHandle& h) {
        HMODULE modules[2] = {77, 77};
        std::uint32_t needed = 99;
        EXPECT_FALSE(platform().EnumProcessModules(h, modules, sizeof modules, &needed));
        EXPECT_EQ(modules[0], 77U);
        char name[64] = "untouched";
        EXPECT_EQ(platform().GetModuleBaseNameA(h, 0, name, sizeof name), 0U);
        EXPECT_EQ(platform().GetModuleFileNameExA(h, 0, name, sizeof name), 0U);
        EXPECT_STREQ(name, "untouched");
        FILETIME t[4];
        EXPECT_FALSE(platform().GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]));
        IO_COUNTERS io;
        EXPECT_FALSE(platform().GetProcessIoCounters(h, &io));
        PROCESS_MEMORY_COUNTERS memory;
        EXPECT_FALSE(platform().GetProcessMemoryInfo(h, &memory, sizeof memory));
        MEMORY_BASIC_INFORMATION info;
        EXPECT_EQ(platform().VirtualQueryEx(h, kArea, &info, sizeof info), 0U);
    }

    void expectNoRead(const ProcessHandle& h) {
        std::uint8_t byte = 0;
        std::size_t n = 99;
        EXPECT_FALSE(platform().ReadProcessMemory(h, kArea, &byte, 1, &n));
        EXPECT_EQ(n, 0U);
    }

    World world;
};

struct WorldName {
    template <class World>
    static std::string GetName(int) {
        return World::kName;
    }
};

using Worlds = ::testing::Types<LinuxWorld, ScriptedWorld>;
TYPED_TEST_SUITE(PlatformContract, Worlds, WorldName);

TYPED_TEST(PlatformContract, ProcessListIsAscendingAndKeepsTheSmallestThatFit) {
    const std::vector<std::uint32_t> ids = this->listed();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    ASSERT_TRUE(std::binary_search(ids.begin(), ids.end(), this->world.pid));

    std::uint32_t few[2] = {0, 0xDEAD};
    std::uint32_t bytes = 99;
    ASSERT_TRUE(this->platform().EnumProcesses(few, 7, &bytes));  // room for one
    EXPECT_EQ(bytes, 4U);
    EXPECT_EQ(few[0], ids.front());
    EXPECT_EQ(few[1], 0xDEADU);
    EXPECT_TRUE(this->platform().EnumProcesses(nullptr, 0, &bytes));
    EXPECT_EQ(bytes, 0U);
    EXPECT_FALSE(this->platform().EnumProcesses(nullptr, 8, &bytes));
    EXPECT_FALSE(this->platform().EnumProcesses(few, sizeof few, nullptr));

    this->world.end();
    const std::vector<std::uint32_t> after = this->listed();
    EXPECT_FALSE(std::binary_search(after.begin(), after.end(), this->world.pid));
}

TYPED_TEST(PlatformContract, OpenNeedsARightAndALiveProcess) {
    for (const std::uint32_t access :
         {kQuery, std::uint32_t{PROCESS_VM_READ}, std::uint32_t{PROCESS_TERMINATE}, kAll}) {
        EXPECT_TRUE(this->open(access)) << access;
    }
    EXPECT_FALSE(this->open(0));
    EXPECT_FALSE(this->open(0x100000));  // a right this layer does not know
    EXPECT_FALSE(this->platform().OpenProcess(kRead, 4000000000U));

    this->world.end();
    for (const std::uint32_t access : {kQuery, std::uint32_t{PROCESS_TERMINATE}, kAll}) {
        EXPECT_FALSE(this->open(access)) << access;
    }
}

TYPED_TEST(PlatformContract, QueriesNeedAReadRightAndReadingNeedsVmRead) {
    const ProcessHandle terminateOnly = this->open(PROCESS_TERMINATE);
    ASSERT_TRUE(terminateOnly);
    this->expectNoProcessQuery(terminateOnly);
    this->expectNoRead(terminateOnly);
    this->expectNoRead(this->open(kQuery));

    // Either read right opens the process to its queries.
    for (const std::uint32_t access : {kQuery, std::uint32_t{PROCESS_VM_READ}}) {
        const ProcessHandle h = this->open(access);
        FILETIME t[4];
        EXPECT_TRUE(this->platform().GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3])) << access;
        MEMORY_BASIC_INFORMATION info;
        EXPECT_EQ(this->platform().VirtualQueryEx(h, kArea, &info, sizeof info), sizeof info);
    }
    std::uint8_t byte = 0;
    EXPECT_TRUE(
        this->platform().ReadProcessMemory(this->open(PROCESS_VM_READ), kArea, &byte, 1, nullptr));
    EXPECT_EQ(byte, kSeed);
}

TYPED_TEST(PlatformContract, ModuleListMeasuresAndNamesTheExecutable) {
    const ProcessHandle h = this->open();
    HMODULE modules[4] = {};
    std::uint32_t needed = 0;
    ASSERT_TRUE(this->platform().EnumProcessModules(h, modules, sizeof modules, &needed));
    EXPECT_EQ(needed, 8U);
    ASSERT_NE(modules[0], 0U);

    // Too small or no array: measured, nothing written.
    HMODULE untouched = 77;
    needed = 0;
    EXPECT_TRUE(this->platform().EnumProcessModules(h, &untouched, 4, &needed));
    EXPECT_EQ(needed, 8U);
    EXPECT_EQ(untouched, 77U);
    needed = 0;
    EXPECT_TRUE(this->platform().EnumProcessModules(h, nullptr, 0, &needed));
    EXPECT_EQ(needed, 8U);
    EXPECT_FALSE(this->platform().EnumProcessModules(h, nullptr, sizeof modules, &needed));
    EXPECT_FALSE(this->platform().EnumProcessModules(h, modules, sizeof modules, nullptr));

    const std::string& path = this->world.exePath;
    const std::string base = this->baseName();
    char name[4096];
    for (const HMODULE module : {modules[0], HMODULE{0}}) {
        EXPECT_EQ(this->platform().GetModuleBaseNameA(h, module, name, sizeof name), base.size());
        EXPECT_EQ(name, base);
        EXPECT_EQ(this->platform().GetModuleFileNameExA(h, module, name, sizeof name), path.size());
        EXPECT_EQ(name, path);
    }
    EXPECT_EQ(this->platform().GetModuleBaseNameA(h, modules[0] + 1, name, sizeof name), 0U);
    EXPECT_EQ(this->platform().GetModuleFileNameExA(h, modules[0] + 1, name, sizeof name), 0U);

    // Cut to fit, always terminated; no room is a failure, never a write.
    EXPECT_EQ(this->platform().GetModuleFileNameExA(h, modules[0], name, 5), 4U);
    EXPECT_EQ(name, path.substr(0, 4));
    EXPECT_EQ(this->platform().GetModuleBaseNameA(h, modules[0], name, 1), 0U);
    EXPECT_STREQ(name, "");
    name[0] = 'x';
    EXPECT_EQ(this->platform().GetModuleBaseNameA(h, modules[0], name, 0), 0U);
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(this->platform().GetModuleFileNameExA(h, modules[0], nullptr, 64), 0U);
}

TYPED_TEST(PlatformContract, FiguresOfALiveProcessAndTheirWrongCalls) {
    const ProcessHandle h = this->open();
    FILETIME t[4];
    t[1] = int64ToFileTime(1);
    ASSERT_TRUE(this->platform().GetProcessTimes(h, &t[0], &t[1], &t[2], &t[3]));
    EXPECT_GT(fileTimeToInt64(t[0]), 0);
    EXPECT_EQ(fileTimeToInt64(t[1]), 0);  // a live process has not exited
    for (int missing = 0; missing < 4; ++missing) {
        FILETIME* p[4] = {&t[0], &t[1], &t[2], &t[3]};
        p[missing] = nullptr;
        EXPECT_FALSE(this->platform().GetProcessTimes(h, p[0], p[1], p[2], p[3])) << missing;
    }

    IO_COUNTERS io;
    EXPECT_TRUE(this->platform().GetProcessIoCounters(h, &io));
    EXPECT_FALSE(this->platform().GetProcessIoCounters(h, nullptr));

    PROCESS_MEMORY_COUNTERS memory;
    memory.cb = 0;
    ASSERT_TRUE(this->platform().GetProcessMemoryInfo(h, &memory, sizeof memory));
    EXPECT_EQ(memory.cb, sizeof memory);
    EXPECT_GT(memory.WorkingSetSize, 0U);
    EXPECT_GE(memory.PeakWorkingSetSize, memory.WorkingSetSize);
    EXPECT_GE(memory.PeakPagefileUsage, memory.PagefileUsage);
    PROCESS_MEMORY_COUNTERS untouched;
    untouched.WorkingSetSize = 77;
    EXPECT_FALSE(this->platform().GetProcessMemoryInfo(h, &untouched, sizeof untouched - 1));
    EXPECT_FALSE(this->platform().GetProcessMemoryInfo(h, &untouched, 0));
    EXPECT_EQ(untouched.WorkingSetSize, 77U);
    EXPECT_FALSE(this->platform().GetProcessMemoryInfo(h, nullptr, sizeof memory));
}

TYPED_TEST(PlatformContract, EndedProcessAnswersNothingThroughItsOldHandles) {
    const ProcessHandle h = this->open(kAll);
    ASSERT_TRUE(h);
    this->world.end();
    this->expectNoProcessQuery(h);
    this->expectNoRead(h);
    EXPECT_FALSE(this->platform().TerminateProcess(h, 1));
    EXPECT_FALSE(this->platform().CreateToolhelp32Snapshot(TH32CS_SNAPALL, this->world.pid));
    HEAPENTRY32 entry;
    EXPECT_FALSE(this->platform().Heap32First(&entry, this->world.pid, kArea));
}

TYPED_TEST(PlatformContract, TerminateNeedsTheRightAndEndsTheProcess) {
    EXPECT_FALSE(this->platform().TerminateProcess(this->open(kRead), 1));
    ASSERT_TRUE(this->open(kRead));
    EXPECT_TRUE(this->platform().TerminateProcess(this->open(PROCESS_TERMINATE), 1));
    EXPECT_TRUE(this->world.endsKilled());
    this->world.end();
    EXPECT_FALSE(this->open(kRead));
}

// Times alone need no right to read the process, which refuses being read when it is not dumpable,
// and they end with the process.
TYPED_TEST(PlatformContract, LimitedQueryGivesTheTimesAlone) {
    const ProcessHandle limited = this->open(PROCESS_QUERY_LIMITED_INFORMATION);
    ASSERT_TRUE(limited);
    FILETIME t[4];
    FILETIME full[4];
    ASSERT_TRUE(this->platform().GetProcessTimes(limited, &t[0], &t[1], &t[2], &t[3]));
    ASSERT_TRUE(this->platform().GetProcessTimes(this->open(kQuery), &full[0], &full[1], &full[2],
                                                 &full[3]));
    EXPECT_EQ(fileTimeToInt64(t[0]), fileTimeToInt64(full[0]));
    HMODULE module = 0;
    std::uint32_t needed = 0;
    EXPECT_FALSE(this->platform().EnumProcessModules(limited, &module, sizeof module, &needed));
    IO_COUNTERS io;
    EXPECT_FALSE(this->platform().GetProcessIoCounters(limited, &io));
    PROCESS_MEMORY_COUNTERS memory;
    EXPECT_FALSE(this->platform().GetProcessMemoryInfo(limited, &memory, sizeof memory));
    MEMORY_BASIC_INFORMATION info;
    EXPECT_EQ(this->platform().VirtualQueryEx(limited, kArea, &info, sizeof info), 0U);
    this->expectNoRead(limited);
    EXPECT_FALSE(this->platform().TerminateProcess(limited, 1));

    this->world.end();
    EXPECT_FALSE(this->platform().GetProcessTimes(limited, &t[0], &t[1], &t[2], &t[3]));
    EXPECT_FALSE(this->open(PROCESS_QUERY_LIMITED_INFORMATION));
}

struct RegionCase {
    std::uint64_t address;
    std::uint64_t base;
    std::uint64_t size;
    std::uint64_t allocationBase;
    std::uint32_t state;
    std::uint32_t protect;
    std::uint32_t type;
};

TYPED_TEST(PlatformContract, RegionAnswersFromTheAddressPageToTheRegionEnd) {
    const RegionCase cases[] = {
        {kArea, kArea, 2 * kPage, kArea, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE},
        {kArea + 0x1234, kArea + kPage, kPage, kArea, MEM_COMMIT, PAGE_READWRITE, MEM_PRIVATE},
        {kArea + 3 * kPage - 1, kArea + 2 * kPage, kPage, kArea + 2 * kPage, MEM_RESERVE, 0,
         MEM_PRIVATE},
        {kArea - 1, kArea - kPage, kPage, 0, MEM_FREE, 0, 0},
    };
    const ProcessHandle h = this->open();
    for (const RegionCase& c : cases) {
        MEMORY_BASIC_INFORMATION info;
        ASSERT_EQ(this->platform().VirtualQueryEx(h, c.address, &info, sizeof info), sizeof info)
            << std::hex << c.address;
        EXPECT_EQ(info.BaseAddress, c.base) << std::hex << c.address;
        EXPECT_EQ(info.RegionSize, c.size) << std::hex << c.address;
        EXPECT_EQ(info.AllocationBase, c.allocationBase) << std::hex << c.address;
        EXPECT_EQ(info.State, c.state) << std::hex << c.address;
        EXPECT_EQ(info.Protect, c.protect) << std::hex << c.address;
        EXPECT_EQ(info.Type, c.type) << std::hex << c.address;
    }

    MEMORY_BASIC_INFORMATION untouched;
    untouched.BaseAddress = 77;
    EXPECT_EQ(this->platform().VirtualQueryEx(h, kArea, &untouched, sizeof untouched - 1), 0U);
    EXPECT_EQ(untouched.BaseAddress, 77U);
    EXPECT_EQ(this->platform().VirtualQueryEx(h, kArea, nullptr, sizeof untouched), 0U);
}

TYPED_TEST(PlatformContract, RegionsTileUserSpaceAndEndAtItsTop) {
    const ProcessHandle h = this->open(kQuery);
    std::uint64_t address = 0;
    MEMORY_BASIC_INFORMATION info;
    std::size_t regions = 0;
    while (this->platform().VirtualQueryEx(h, address, &info, sizeof info) == sizeof info) {
        ASSERT_EQ(info.BaseAddress, address);
        ASSERT_GT(info.RegionSize, 0U) << std::hex << address;
        address += info.RegionSize;
        ++regions;
    }
    EXPECT_EQ(address, kTop);
    EXPECT_GE(regions, 4U);

    ASSERT_EQ(this->platform().VirtualQueryEx(h, kTop - 1, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, kTop - kPage);
    EXPECT_EQ(info.RegionSize, kPage);
    for (const std::uint64_t above : {kTop, kTop + kPage, ~std::uint64_t{0}}) {
        EXPECT_EQ(this->platform().VirtualQueryEx(h, above, &info, sizeof info), 0U)
            << std::hex << above;
    }
}

struct ReadCase {
    std::uint64_t address;
    std::size_t size;
    std::size_t readable;  // bytes up to the first unreadable one
};

TYPED_TEST(PlatformContract, ReadCopiesUpToTheFirstUnreadableByte) {
    const ReadCase cases[] = {
        {kArea + 0x10, 16, 16},
        {kArea + 2 * kPage - 8, 16, 8},  // into the inaccessible page
        {kArea + 2 * kPage, 1, 0},
        {kArea - 1, 2, 0},  // a free page first
        {kTop, 1, 0},
        {kArea, 0, 0},
    };
    const ProcessHandle h = this->open();
    for (const ReadCase& c : cases) {
        std::vector<std::uint8_t> bytes(c.size + 1, 0xEE);
        std::size_t n = 99;
        EXPECT_EQ(this->platform().ReadProcessMemory(h, c.address, bytes.data(), c.size, &n),
                  c.readable == c.size)
            << std::hex << c.address;
        ASSERT_EQ(n, c.readable) << std::hex << c.address;
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(bytes[i], static_cast<std::uint8_t>(kSeed + (c.address - kArea) + i));
        }
    }
    std::size_t n = 99;
    EXPECT_FALSE(this->platform().ReadProcessMemory(h, kArea, nullptr, 4, &n));
    EXPECT_EQ(n, 0U);
    std::uint8_t byte = 0;
    EXPECT_TRUE(this->platform().ReadProcessMemory(h, kArea + 1, &byte, 1, nullptr));
    EXPECT_EQ(byte, kSeed + 1);
}

TYPED_TEST(PlatformContract, SnapshotHoldsTheExecutableFirstAndTheHeapsAsAsked) {
    Platform& platform = this->platform();
    const std::uint32_t pid = this->world.pid;
    ToolhelpSnapshot all = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
    ASSERT_TRUE(all);
    MODULEENTRY32 module;
    ASSERT_TRUE(platform.Module32First(all, &module));
    EXPECT_EQ(module.th32ProcessID, pid);
    EXPECT_EQ(module.szExePath, this->world.exePath);
    EXPECT_EQ(module.szModule, this->baseName());
    EXPECT_GT(module.modBaseSize, 0U);
    HEAPLIST32 heap;
    ASSERT_TRUE(platform.Heap32ListFirst(all, &heap));
    EXPECT_EQ(heap.th32ProcessID, pid);
    EXPECT_NE(heap.th32HeapID, 0U);
    EXPECT_FALSE(platform.Module32Next(all, nullptr));
    EXPECT_FALSE(platform.Heap32ListNext(all, nullptr));

    ToolhelpSnapshot modules = platform.CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    EXPECT_TRUE(platform.Module32First(modules, &module));
    EXPECT_FALSE(platform.Heap32ListFirst(modules, &heap));
    ToolhelpSnapshot heaps = platform.CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, pid);
    EXPECT_FALSE(platform.Module32First(heaps, &module));
    EXPECT_TRUE(platform.Heap32ListFirst(heaps, &heap));

    ToolhelpSnapshot nobody = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, 4000000000U);
    EXPECT_FALSE(nobody);
    EXPECT_FALSE(platform.Module32First(nobody, &module));
}

TYPED_TEST(PlatformContract, HeapWalkGoesUpTheHeapAndOnlyFromItsLastEntry) {
    Platform& platform = this->platform();
    const std::uint32_t pid = this->world.pid;
    ToolhelpSnapshot snapshot = platform.CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, pid);
    HEAPLIST32 heap;
    ASSERT_TRUE(platform.Heap32ListFirst(snapshot, &heap));

    HEAPENTRY32 entry;
    ASSERT_TRUE(platform.Heap32First(&entry, pid, heap.th32HeapID));
    EXPECT_EQ(entry.th32ProcessID, pid);
    EXPECT_EQ(entry.th32HeapID, heap.th32HeapID);
    HEAPENTRY32 stranger = entry;
    stranger.dwAddress += 16;
    EXPECT_FALSE(platform.Heap32Next(&stranger));
    std::size_t count = 1;
    for (HEAPENTRY32 previous = entry; platform.Heap32Next(&entry); previous = entry, ++count) {
        ASSERT_GT(entry.dwAddress, previous.dwAddress);
        EXPECT_GT(entry.dwBlockSize, 0U);
        EXPECT_TRUE(entry.dwFlags == LF32_FIXED || entry.dwFlags == LF32_FREE) << entry.dwFlags;
    }
    EXPECT_GE(count, 2U);
    EXPECT_FALSE(platform.Heap32Next(&entry));  // the walk is over

    EXPECT_FALSE(platform.Heap32First(&entry, pid, kArea));  // memory, not a heap
    EXPECT_FALSE(platform.Heap32First(nullptr, pid, heap.th32HeapID));
    EXPECT_FALSE(platform.Heap32Next(nullptr));
}

TYPED_TEST(PlatformContract, ProcessorsAndClocks) {
    Platform& platform = this->platform();
    EXPECT_GE(platform.processorCount(), 1U);
    const std::uint64_t before = platform.monotonicMs();
    const auto tscBefore = platform.timeStampCounter();
    platform.sleepMs(30);
    EXPECT_GE(platform.monotonicMs() - before, 30U);
    const auto tscAfter = platform.timeStampCounter();
    EXPECT_EQ(tscAfter.has_value(), tscBefore.has_value());
    if (tscBefore && tscAfter) {
        EXPECT_GT(*tscAfter, *tscBefore);
    }
}

TYPED_TEST(PlatformContract, MachineSamplesHoldEveryPartAndOnlyMoveForward) {
    Platform& platform = this->platform();
    MachineSample first;
    platform.sampleMachine(first);
    platform.sleepMs(50);
    // The second reading reuses a sample that held other values.
    MachineSample second = first;
    second.cpu.reset();
    std::vector<DiskCounters> moreDisks = first.disks.value_or(std::vector<DiskCounters>{});
    moreDisks.push_back(DiskCounters{true, 1, 2, 3});
    second.disks = std::move(moreDisks);
    platform.sampleMachine(second);

    for (const MachineSample* s : {&first, &second}) {
        ASSERT_TRUE(s->cpu && s->memory && s->paging && s->disks);
        EXPECT_GT(s->memory->total, 0U);
        EXPECT_LE(s->memory->available, s->memory->total);
        EXPECT_EQ(s->currentKhz.has_value(), s->tracksCurrentClock);
        EXPECT_TRUE(s->nominalMhz != 0 || !s->tracksCurrentClock);
    }
    EXPECT_GE(second.takenNs - first.takenNs, 50000000U);
    EXPECT_LE(second.takenNs / 1000000, platform.monotonicMs());
    const CpuTicks& a = *first.cpu;
    const CpuTicks& b = *second.cpu;
    EXPECT_GE(b.user, a.user);
    EXPECT_GE(b.system, a.system);
    EXPECT_GT(b.user + b.nice + b.system + b.idle + b.iowait + b.irq + b.softirq + b.steal,
              a.user + a.nice + a.system + a.idle + a.iowait + a.irq + a.softirq + a.steal);
    EXPECT_GE(second.paging->majorFaults, first.paging->majorFaults);
    ASSERT_EQ(second.disks->size(), first.disks->size());
    for (std::size_t i = 0; i < first.disks->size(); ++i) {
        EXPECT_GE((*second.disks)[i].sectorsRead, (*first.disks)[i].sectorsRead);
        EXPECT_GE((*second.disks)[i].sectorsWritten, (*first.disks)[i].sectorsWritten);
    }
    EXPECT_EQ(second.memory->total, first.memory->total);
    EXPECT_EQ(second.nominalMhz, first.nominalMhz);
}

}  // namespace
}  // namespace tarnel::test
