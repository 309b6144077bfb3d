// What the platform interface promises its callers, checked on both platforms alike: most of the
// program's tests run on the scripted one, so it must answer every call as Linux does, wrong
// calls included. Names read PlatformContract/Linux.X and PlatformContract/Scripted.X.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "tests/platform/contract/ContractWorlds.h"

namespace tarnel::test {
namespace {

constexpr std::uint32_t kQuery = PROCESS_QUERY_INFORMATION;
constexpr std::uint32_t kRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

template <class World>
class PlatformContract : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.start()); }

    Platform& platform() { return world.platform; }
    ProcessHandle open(std::uint32_t access = kRead) {
        return world.platform.OpenProcess(access, world.pid);
    }
    ProcessOpening openRef(ProcessUse use = ProcessUse::Read) {
        return world.platform.openProcess(world.pid, use);
    }
    std::string baseName() const { return world.exePath.substr(world.exePath.rfind('/') + 1); }

    std::vector<std::uint32_t> listed() {
        std::vector<std::uint32_t> ids(3, 0xDEAD);  // storage reused, its contents replaced
        EXPECT_TRUE(platform().processIds(ids));
        return ids;
    }

    void expectNoRead(const ProcessHandle& h) {
        std::uint8_t byte = 0;
        std::size_t n = 99;
        EXPECT_FALSE(platform().ReadProcessMemory(h, kArea, &byte, 1, &n));
        EXPECT_EQ(n, 0U);
    }

    // A sample through process reads nothing and leaves its figures and path as they were.
    void expectEmptySample(const ProcessRef& process) {
        ProcessFigures figures;
        figures.kernelNs = figures.resident = figures.readBytes = 77;
        char path[16] = "untouched";
        const ProcessSampleParts parts = platform().sampleProcess(process, figures, path);
        EXPECT_FALSE(parts.exePath);
        EXPECT_FALSE(parts.times);
        EXPECT_FALSE(parts.memory);
        EXPECT_FALSE(parts.io);
        EXPECT_EQ(figures.kernelNs, 77U);
        EXPECT_EQ(figures.resident, 77U);
        EXPECT_EQ(figures.readBytes, 77U);
        EXPECT_STREQ(path, "untouched");
        EXPECT_FALSE(platform().executablePath(process, path));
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

TYPED_TEST(PlatformContract, ProcessIdsAreAscendingAndLoseAnEndedProcess) {
    const std::vector<std::uint32_t> ids = this->listed();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0xDEADU), 0);
    ASSERT_TRUE(std::binary_search(ids.begin(), ids.end(), this->world.pid));

    this->world.end();
    const std::vector<std::uint32_t> after = this->listed();
    EXPECT_FALSE(std::binary_search(after.begin(), after.end(), this->world.pid));
}

TYPED_TEST(PlatformContract, AReferenceKnowsItsProcessOrWhyNot) {
    const ProcessOpening reading = this->openRef(ProcessUse::Read);
    ASSERT_TRUE(reading.process);
    EXPECT_EQ(reading.refusal, OpenRefusal::None);
    EXPECT_EQ(reading.process.pid(), this->world.pid);
    EXPECT_GT(reading.process.startTime(), 0);
    EXPECT_EQ(reading.startTime, reading.process.startTime());
    const ProcessOpening ending = this->openRef(ProcessUse::End);
    ASSERT_TRUE(ending.process);
    EXPECT_EQ(ending.process.startTime(), reading.process.startTime());

    // Moved, the reference goes with its process.
    ProcessRef moved = std::move(this->openRef().process);
    EXPECT_EQ(moved.pid(), this->world.pid);

    for (const ProcessUse use : {ProcessUse::Read, ProcessUse::End}) {
        const ProcessOpening none = this->platform().openProcess(4000000000U, use);
        EXPECT_FALSE(none.process);
        EXPECT_EQ(none.refusal, OpenRefusal::NotFound);
        EXPECT_FALSE(none.startTime);
    }
    this->world.end();
    for (const ProcessUse use : {ProcessUse::Read, ProcessUse::End}) {
        const ProcessOpening gone = this->openRef(use);
        EXPECT_FALSE(gone.process);
        EXPECT_EQ(gone.refusal, OpenRefusal::NotFound);
    }
}

TYPED_TEST(PlatformContract, ASampleReadsTheExecutableAndEveryFigure) {
    const ProcessRef process = this->openRef().process;
    ASSERT_TRUE(process);
    ProcessFigures figures;
    std::vector<char> path(kPathCapacity, 'x');
    const ProcessSampleParts parts = this->platform().sampleProcess(process, figures, path);
    ASSERT_TRUE(parts.exePath);
    EXPECT_EQ(*parts.exePath, this->world.exePath);
    EXPECT_EQ(parts.exePath->data(), path.data());
    EXPECT_EQ(path[this->world.exePath.size()], '\0');
    EXPECT_TRUE(parts.times);
    EXPECT_TRUE(parts.memory);
    EXPECT_TRUE(parts.io);
    EXPECT_GT(figures.resident, 0U);
    EXPECT_GE(figures.residentPeak, figures.resident);
    EXPECT_GE(figures.privatePeak, figures.privateBytes);

    const auto alone = this->platform().executablePath(process, path);
    ASSERT_TRUE(alone);
    EXPECT_EQ(*alone, this->world.exePath);
    // Cut to fit, always terminated; no room, no path.
    char cut[5];
    const auto shortened = this->platform().executablePath(process, cut);
    ASSERT_TRUE(shortened);
    EXPECT_EQ(*shortened, this->world.exePath.substr(0, 4));
    EXPECT_STREQ(cut, this->world.exePath.substr(0, 4).c_str());
    EXPECT_FALSE(this->platform().executablePath(process, std::span<char>()));
}

TYPED_TEST(PlatformContract, AReferenceForEndingReadsNothingAndAReaderEndsNothing) {
    const ProcessRef reader = this->openRef(ProcessUse::Read).process;
    const ProcessRef ender = this->openRef(ProcessUse::End).process;
    ASSERT_TRUE(reader);
    ASSERT_TRUE(ender);
    this->expectEmptySample(ender);
    this->expectEmptySample(ProcessRef());
    EXPECT_FALSE(this->platform().endProcess(reader));
    EXPECT_FALSE(this->platform().endProcess(ProcessRef()));
    EXPECT_TRUE(this->openRef().process);

    EXPECT_TRUE(this->platform().endProcess(ender));
    EXPECT_TRUE(this->world.endsKilled());
    this->world.end();
    EXPECT_FALSE(this->openRef().process);
}

TYPED_TEST(PlatformContract, EndedProcessAnswersNothingThroughItsOldReferencesAndHandles) {
    const ProcessRef reader = this->openRef(ProcessUse::Read).process;
    const ProcessRef ender = this->openRef(ProcessUse::End).process;
    const ProcessHandle h = this->open();
    ASSERT_TRUE(h);
    this->world.end();
    this->expectEmptySample(reader);
    EXPECT_FALSE(this->platform().endProcess(ender));
    MEMORY_BASIC_INFORMATION info;
    EXPECT_EQ(this->platform().VirtualQueryEx(h, kArea, &info, sizeof info), 0U);
    this->expectNoRead(h);
    EXPECT_FALSE(this->platform().CreateToolhelp32Snapshot(TH32CS_SNAPALL, this->world.pid));
    HEAPENTRY32 entry;
    EXPECT_FALSE(this->platform().Heap32First(&entry, this->world.pid, kArea));
}

TYPED_TEST(PlatformContract, AHandleNeedsAReadRightAndReadingNeedsVmRead) {
    for (const std::uint32_t access : {kQuery, std::uint32_t{PROCESS_VM_READ}, kRead}) {
        EXPECT_TRUE(this->open(access)) << access;
    }
    EXPECT_FALSE(this->open(0));
    EXPECT_FALSE(this->open(0x100000));  // a right this layer does not know
    EXPECT_FALSE(this->platform().OpenProcess(kRead, 4000000000U));
    this->expectNoRead(this->open(kQuery));

    // Either read right opens the process to the region queries.
    for (const std::uint32_t access : {kQuery, std::uint32_t{PROCESS_VM_READ}}) {
        const ProcessHandle h = this->open(access);
        MEMORY_BASIC_INFORMATION info;
        EXPECT_EQ(this->platform().VirtualQueryEx(h, kArea, &info, sizeof info), sizeof info);
    }
    std::uint8_t byte = 0;
    EXPECT_TRUE(
        this->platform().ReadProcessMemory(this->open(PROCESS_VM_READ), kArea, &byte, 1, nullptr));
    EXPECT_EQ(byte, kSeed);

    this->world.end();
    EXPECT_FALSE(this->open(kRead));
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
