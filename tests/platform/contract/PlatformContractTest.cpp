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

// A typed fixture: each test runs once per world, and SetUp gives it a freshly started process
// with the same layout at kArea.
template <class World>
class PlatformContract : public ::testing::Test {
  protected:
    // start() asserts inside a void helper, and a failed ASSERT returns only from that helper.
    // This wrapper stops the test there instead of running it against a half-built world.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.start()); }

    Platform& platform() { return world.platform; }
    ProcessOpening openRef(ProcessUse use = ProcessUse::Read) {
        return world.platform.openProcess(world.pid, use);
    }
    std::string baseName() const { return world.exePath.substr(world.exePath.rfind('/') + 1); }

    std::vector<std::uint32_t> listed() {
        // Three 0xDEAD entries are in place before the call, so the caller can check that
        // processIds replaces the vector's contents rather than appending to them or keeping them.
        std::vector<std::uint32_t> ids(3, 0xDEAD);  // storage reused, its contents replaced
        EXPECT_TRUE(platform().processIds(ids));
        return ids;
    }

    // Nothing of the address space is read through process, and what is filled is emptied.
    void expectNoAddressSpace(const ProcessRef& process) {
        // Every output vector starts non-empty, so each check below also shows that a failed read
        // clears what it was given.
        std::vector<Mapping> mappings(2);
        EXPECT_FALSE(platform().readMappings(process, mappings));
        EXPECT_TRUE(mappings.empty());
        std::uint8_t byte = 0;
        EXPECT_EQ(platform().readMemory(process, kArea, std::span(&byte, 1)), 0U);
        std::vector<std::uint64_t> ids(2);
        EXPECT_FALSE(platform().readHeaps(process, ids));
        EXPECT_TRUE(ids.empty());
        std::vector<HeapBlock> blocks(2);
        // heapOf opens a fresh Read reference, so after the process has ended it yields 0 unless
        // it was cached earlier. A test that ends the process calls it first.
        EXPECT_FALSE(platform().readHeapBlocks(process, heapOf(), 10, blocks));
        EXPECT_TRUE(blocks.empty());
    }

    // The main heap's identifier, read while the process runs.
    std::uint64_t heapOf() {
        // Zero means not yet read. A process whose heap list comes back empty leaves it at zero,
        // and the next call tries again.
        if (mainHeap_ == 0) {
            std::vector<std::uint64_t> ids;
            const ProcessRef reader = openRef().process;
            if (platform().readHeaps(reader, ids) && !ids.empty()) {
                mainHeap_ = ids.front();
            }
        }
        return mainHeap_;
    }
    std::uint64_t mainHeap_ = 0;

    // A sample through process reads nothing and leaves its figures and path as they were.
    void expectEmptySample(const ProcessRef& process) {
        ProcessFigures figures;
        // The 77s and "untouched" are sentinels: a failed sample must leave every figure and the
        // path buffer exactly as they were.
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
    // is_sorted allows equal neighbours, so this also checks for no adjacent duplicates, which
    // makes the order strictly ascending.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0xDEADU), 0);
    // binary_search relies on the order checked above; ASSERT keeps the after-end check from
    // passing vacuously.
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
    // The opening reports the start time separately from the reference, and the two must agree;
    // both kinds of opening see the same start.
    EXPECT_EQ(reading.startTime, reading.process.startTime());
    const ProcessOpening ending = this->openRef(ProcessUse::End);
    ASSERT_TRUE(ending.process);
    EXPECT_EQ(ending.process.startTime(), reading.process.startTime());

    // Moved, the reference goes with its process.
    ProcessRef moved = std::move(this->openRef().process);
    EXPECT_EQ(moved.pid(), this->world.pid);

    for (const ProcessUse use : {ProcessUse::Read, ProcessUse::End}) {
        // 4000000000 is a pid neither world holds. Either use must give no reference, NotFound,
        // and no start time.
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
    // The buffer is filled with 'x', so the check that follows shows the terminator was written
    // rather than already there. The returned path must point into this buffer, not into a copy.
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
    // A 5-char buffer holds four path bytes plus the terminator, so the result is substr(0, 4). An
    // empty span leaves no room even for the terminator and gives nothing.
    const auto shortened = this->platform().executablePath(process, cut);
    ASSERT_TRUE(shortened);
    EXPECT_EQ(*shortened, this->world.exePath.substr(0, 4));
    EXPECT_STREQ(cut, this->world.exePath.substr(0, 4).c_str());
    EXPECT_FALSE(this->platform().executablePath(process, std::span<char>()));
}

// References carry their use: an End reference cannot sample or read memory, a Read reference
// cannot end the process, and a default ProcessRef does neither.
TYPED_TEST(PlatformContract, AReferenceForEndingReadsNothingAndAReaderEndsNothing) {
    const ProcessRef reader = this->openRef(ProcessUse::Read).process;
    const ProcessRef ender = this->openRef(ProcessUse::End).process;
    ASSERT_TRUE(reader);
    ASSERT_TRUE(ender);
    this->expectEmptySample(ender);
    this->expectEmptySample(ProcessRef());
    this->expectNoAddressSpace(ender);
    this->expectNoAddressSpace(ProcessRef());
    EXPECT_FALSE(this->platform().endProcess(reader));
    EXPECT_FALSE(this->platform().endProcess(ProcessRef()));
    // The refused endProcess calls must leave the process alive and still openable.
    EXPECT_TRUE(this->openRef().process);

    EXPECT_TRUE(this->platform().endProcess(ender));
    // On Linux, endsKilled polls waitid with WNOWAIT, so the child stays unreaped until
    // world.end() reaps it on the next line.
    EXPECT_TRUE(this->world.endsKilled());
    this->world.end();
    EXPECT_FALSE(this->openRef().process);
}

TYPED_TEST(PlatformContract, EndedProcessAnswersNothingThroughItsOldReferences) {
    // The heap id must be read while the process runs; a nonzero id also makes the later
    // readHeapBlocks refusal mean something.
    ASSERT_NE(this->heapOf(), 0U);
    const ProcessRef reader = this->openRef(ProcessUse::Read).process;
    const ProcessRef ender = this->openRef(ProcessUse::End).process;
    this->world.end();
    this->expectEmptySample(reader);
    EXPECT_FALSE(this->platform().endProcess(ender));
    this->expectNoAddressSpace(reader);
}

TYPED_TEST(PlatformContract, AMemberSampleReadsTheFiguresAndTheTimeOfReapedChildren) {
    const std::int64_t start = this->openRef().process.startTime();
    // Lineage and member samples address the process by pid and start time, without opening a
    // reference.
    const auto lineage = this->platform().processLineage(this->world.pid);
    ASSERT_TRUE(lineage);
    EXPECT_EQ(lineage->parentPid, this->world.parentPid);
    EXPECT_EQ(lineage->startTime, start);
    EXPECT_FALSE(lineage->ended);

    ProcessFigures figures;
    MemberSampleParts parts = this->platform().sampleMember(this->world.pid, start, figures);
    ASSERT_TRUE(parts.lineage);
    EXPECT_EQ(parts.lineage->parentPid, this->world.parentPid);
    EXPECT_TRUE(parts.times && parts.memory && parts.io);
    EXPECT_GT(figures.resident, 0U);
    EXPECT_GT(figures.privateBytes, 0U);
    EXPECT_EQ(figures.childKernelNs + figures.childUserNs, 0U);

    // A reaped child's time is its parent's, as both samples read it.
    ASSERT_NO_FATAL_FAILURE(this->world.reapBusyChild(300));
    parts = this->platform().sampleMember(this->world.pid, start, figures);
    // The child was asked to use 300 ms, and the check accepts 250 ms or more. The scripted world
    // adds exactly 300 ms.
    EXPECT_GE(figures.childKernelNs + figures.childUserNs, 250000000U);
    ProcessFigures referenced;
    char path[kPathCapacity];
    // The sample taken through a reference must report the same reaped-child time as the member
    // sample.
    this->platform().sampleProcess(this->openRef().process, referenced, path);
    EXPECT_EQ(referenced.childKernelNs + referenced.childUserNs,
              figures.childKernelNs + figures.childUserNs);

    // Another start is another process: nothing is read of it.
    ProcessFigures untouched;
    untouched.kernelNs = 77;
    // start + 1 differs from the recorded start, so the pid counts as another process: nothing is
    // filled in and kernelNs keeps its 77.
    parts = this->platform().sampleMember(this->world.pid, start + 1, untouched);
    EXPECT_FALSE(parts.lineage || parts.times || parts.memory || parts.io);
    EXPECT_EQ(untouched.kernelNs, 77U);
    EXPECT_FALSE(this->platform().processLineage(4000000000U));
}

TYPED_TEST(PlatformContract, AnEndedProcessIsAMemberUntilReapedWithItsFinalTimes) {
    const std::int64_t start = this->openRef().process.startTime();
    ASSERT_NO_FATAL_FAILURE(this->world.reapBusyChild(100));
    ASSERT_NO_FATAL_FAILURE(this->world.endUnreaped());
    // An unreaped process is still listed and still has a lineage marked ended, yet opening it
    // reports NotFound.
    const std::vector<std::uint32_t> ids = this->listed();
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), this->world.pid));
    EXPECT_EQ(this->openRef().refusal, OpenRefusal::NotFound);
    const auto lineage = this->platform().processLineage(this->world.pid);
    ASSERT_TRUE(lineage);
    EXPECT_TRUE(lineage->ended);

    ProcessFigures figures;
    figures.resident = 77;
    const MemberSampleParts parts = this->platform().sampleMember(this->world.pid, start, figures);
    ASSERT_TRUE(parts.lineage);
    EXPECT_TRUE(parts.lineage->ended);
    EXPECT_TRUE(parts.times);
    // The 100 ms child is checked against a 50 ms floor. Memory may or may not be read for an
    // ended process; if it is, resident must be overwritten with 0.
    EXPECT_GE(figures.childKernelNs + figures.childUserNs, 50000000U);
    if (parts.memory) {
        EXPECT_EQ(figures.resident, 0U);
    }

    this->world.end();
    EXPECT_FALSE(this->platform().processLineage(this->world.pid));
    EXPECT_FALSE(this->platform().sampleMember(this->world.pid, start, figures).lineage);
}

TYPED_TEST(PlatformContract, MappingsAscendBelowTheTopAndTellWhatBacksThem) {
    const ProcessRef reader = this->openRef().process;
    // Forty entries and a stale path in the first one check that readMappings resizes the vector
    // and overwrites every entry.
    std::vector<Mapping> mappings(40);
    mappings[0].path = "left over";
    ASSERT_TRUE(this->platform().readMappings(reader, mappings));
    EXPECT_EQ(this->platform().userSpaceTop(), kTop);
    std::uint64_t previousEnd = 0;
    // Mappings must ascend without overlap and each must be non-empty. The last end, checked after
    // the loop, must not pass kTop.
    for (const Mapping& m : mappings) {
        EXPECT_GE(m.start, previousEnd) << std::hex << m.start;
        EXPECT_LT(m.start, m.end) << std::hex << m.start;
        previousEnd = m.end;
    }
    EXPECT_LE(previousEnd, kTop);

    const auto at = [&](std::uint64_t start) {
        return std::find_if(mappings.begin(), mappings.end(),
                            [start](const Mapping& m) { return m.start == start; });
    };
    const auto area = at(kArea);
    ASSERT_NE(area, mappings.end());
    EXPECT_EQ(area->end, kArea + 2 * kPage);
    EXPECT_TRUE(area->read && area->write && !area->execute && !area->shared);
    EXPECT_EQ(area->backing, Backing::PrivateAnonymous);
    EXPECT_EQ(area->path, "");
    const auto guard = at(kArea + 2 * kPage);
    ASSERT_NE(guard, mappings.end());
    EXPECT_TRUE(!guard->read && !guard->write && !guard->execute);

    // The executable is found by its path at offset 0. It must be ELF-backed with a real inode,
    // and exactly one mapping is backed by the heap.
    const auto exe = std::find_if(mappings.begin(), mappings.end(), [&](const Mapping& m) {
        return m.path == this->world.exePath && m.offset == 0;
    });
    ASSERT_NE(exe, mappings.end());
    EXPECT_EQ(exe->backing, Backing::ElfFile);
    EXPECT_NE(exe->inode, 0U);
    EXPECT_EQ(std::count_if(mappings.begin(), mappings.end(),
                            [](const Mapping& m) { return m.backing == Backing::Heap; }),
              1);
}

struct ReadCase {
    std::uint64_t address;
    std::size_t size;
    // For example, 16 bytes from kArea + 2*kPage - 8 give 8, because the next 8 fall in the
    // inaccessible page.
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
    const ProcessRef reader = this->openRef().process;
    for (const ReadCase& c : cases) {
        // One extra 0xEE byte past the span catches any write beyond size. Byte i read at address
        // a should be kSeed + (a - kArea) + i, truncated to 8 bits; for example, kArea + 0x10
        // gives 23 first.
        std::vector<std::uint8_t> bytes(c.size + 1, 0xEE);
        const std::size_t n =
            this->platform().readMemory(reader, c.address, std::span(bytes.data(), c.size));
        ASSERT_EQ(n, c.readable) << std::hex << c.address;
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(bytes[i], static_cast<std::uint8_t>(kSeed + (c.address - kArea) + i));
        }
        EXPECT_EQ(bytes[c.size], 0xEE);
    }
}

TYPED_TEST(PlatformContract, HeapsStartWithTheMainHeapAndListTheirBlocksByAddress) {
    Platform& platform = this->platform();
    const ProcessRef reader = this->openRef().process;
    // The ids vector starts with five entries of 1. The first id returned must equal the start of
    // the Heap-backed mapping.
    std::vector<std::uint64_t> ids(5, 1);
    ASSERT_TRUE(platform.readHeaps(reader, ids));
    ASSERT_FALSE(ids.empty());
    std::vector<Mapping> mappings;
    ASSERT_TRUE(platform.readMappings(reader, mappings));
    const auto main = std::find_if(mappings.begin(), mappings.end(),
                                   [](const Mapping& m) { return m.backing == Backing::Heap; });
    ASSERT_NE(main, mappings.end());
    EXPECT_EQ(ids.front(), main->start);

    std::vector<HeapBlock> blocks(9);
    // SIZE_MAX means no limit. Blocks must ascend strictly, lie above the heap id, and end no more
    // than 8 bytes past the mapping's end.
    ASSERT_TRUE(platform.readHeapBlocks(reader, ids.front(), SIZE_MAX, blocks));
    ASSERT_GE(blocks.size(), 3U);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_GT(blocks[i].size, 0U);
        EXPECT_GT(blocks[i].address, ids.front());
        EXPECT_LE(blocks[i].address + blocks[i].size, main->end + 8);
        if (i > 0) {
            EXPECT_GT(blocks[i].address, blocks[i - 1].address);
        }
    }
    std::vector<HeapBlock> first;
    // With a limit of 2 the result must equal the first two blocks of the full list. kArea, which
    // is readable but not a heap, is refused and the vector is cleared.
    ASSERT_TRUE(platform.readHeapBlocks(reader, ids.front(), 2, first));
    EXPECT_EQ(first, std::vector<HeapBlock>(blocks.begin(), blocks.begin() + 2));
    EXPECT_FALSE(platform.readHeapBlocks(reader, kArea, 10, first));  // memory, not a heap
    EXPECT_TRUE(first.empty());
}

TYPED_TEST(PlatformContract, ProcessorsAndClocks) {
    Platform& platform = this->platform();
    EXPECT_GE(platform.processorCount(), 1U);
    const std::uint64_t before = platform.monotonicMs();
    const auto tscBefore = platform.timeStampCounter();
    platform.sleepMs(30);
    EXPECT_GE(platform.monotonicMs() - before, 30U);
    const auto tscAfter = platform.timeStampCounter();
    // A time-stamp counter is either present in both readings or in neither; when present, it must
    // rise across the 30 ms sleep.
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
        // currentKhz is present exactly when the clock is tracked, and tracking requires a nonzero
        // nominal speed.
        EXPECT_EQ(s->currentKhz.has_value(), s->tracksCurrentClock);
        EXPECT_TRUE(s->nominalMhz != 0 || !s->tracksCurrentClock);
    }
    EXPECT_GE(second.takenNs - first.takenNs, 50000000U);
    // takenNs is on the same clock as monotonicMs, so a sample taken earlier cannot read later
    // than now.
    EXPECT_LE(second.takenNs / 1000000, platform.monotonicMs());
    const CpuTicks& a = *first.cpu;
    const CpuTicks& b = *second.cpu;
    EXPECT_GE(b.user, a.user);
    EXPECT_GE(b.system, a.system);
    // The tick total must strictly rise. In the scripted world each reading adds one user tick and
    // three idle ticks.
    EXPECT_GT(b.user + b.nice + b.system + b.idle + b.iowait + b.irq + b.softirq + b.steal,
              a.user + a.nice + a.system + a.idle + a.iowait + a.irq + a.softirq + a.steal);
    EXPECT_GE(second.paging->majorFaults, first.paging->majorFaults);
    ASSERT_EQ(second.disks->size(), first.disks->size());
    for (std::size_t i = 0; i < first.disks->size(); ++i) {
        EXPECT_GE((*second.disks)[i].sectorsRead, (*first.disks)[i].sectorsRead);
        EXPECT_GE((*second.disks)[i].sectorsWritten, (*first.disks)[i].sectorsWritten);
    }
    // Memory total and nominal speed are fixed properties of the machine, so they must not change
    // between samples.
    EXPECT_EQ(second.memory->total, first.memory->total);
    EXPECT_EQ(second.nominalMhz, first.nominalMhz);
}

}  // namespace
}  // namespace tarnel::test
