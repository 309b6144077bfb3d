// The scripted platform's address-space operations answer as scripted, so that tests of the
// inspector can rely on them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/scripted/ScriptedPlatform.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

constexpr std::uint32_t kRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
constexpr std::uint32_t kPid = 7;

MEMORY_BASIC_INFORMATION region(std::uint64_t base, std::uint64_t size, std::uint32_t state) {
    MEMORY_BASIC_INFORMATION r;
    r.BaseAddress = base;
    r.RegionSize = size;
    r.State = state;
    return r;
}

MODULEENTRY32 module(std::uint64_t base, const char* path) {
    MODULEENTRY32 m;
    m.modBaseAddr = base;
    std::strcpy(m.szExePath, path);
    return m;
}

class ScriptedInspection : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptedPlatform::Process& p = platform.addProcess(kPid, "/bin/app");
        // A hole from 0x12000 to 0x20000, and a last region reaching the top of the space.
        p.regions = {region(0, 0x10000, MEM_FREE), region(0x10000, 0x2000, MEM_COMMIT),
                     region(0x20000, 0 - std::uint64_t{0x20000}, MEM_RESERVE)};
        p.readable[0x10000] = {1, 2, 3, 4};
        p.readable[0x10004] = {5, 6};
        p.readable[0x10100] = {9};
        p.modules = {module(0x400000, "/bin/app"), module(0x7f0000, "/lib/libc.so.6")};
        p.heaps = {{0x10000,
                    {test::heapEntry(0x10010, 0x20, LF32_FIXED),
                     test::heapEntry(0x10030, 0x40, LF32_FREE)}},
                   {0x20000, {}}};
    }

    ScriptedPlatform platform;
};

TEST_F(ScriptedInspection, QueriesAnswerTheScriptedRegionsUpToTheTop) {
    const ProcessHandle h = platform.OpenProcess(PROCESS_QUERY_INFORMATION, kPid);
    MEMORY_BASIC_INFORMATION info;
    ASSERT_EQ(platform.VirtualQueryEx(h, 0x11fff, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, 0x11000U);
    EXPECT_EQ(info.RegionSize, 0x1000U);
    EXPECT_EQ(info.State, static_cast<std::uint32_t>(MEM_COMMIT));
    EXPECT_EQ(platform.VirtualQueryEx(h, 0x12000, &info, sizeof info), 0U);  // a hole in the script

    // The last region is cut at the top, where queries fail; without a top it holds the last byte.
    const std::uint64_t top = *platform.userSpaceTop;
    ASSERT_EQ(platform.VirtualQueryEx(h, 0x20000, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.RegionSize, top - 0x20000);
    EXPECT_EQ(platform.VirtualQueryEx(h, top, &info, sizeof info), 0U);
    platform.userSpaceTop.reset();
    ASSERT_EQ(platform.VirtualQueryEx(h, ~std::uint64_t{0}, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, ~std::uint64_t{0xfff});
    EXPECT_EQ(info.RegionSize, 0x1000U);
    // A later process with the same identifier is not the handle's.
    platform.addProcess(kPid, "/bin/app");
    EXPECT_EQ(platform.VirtualQueryEx(h, 0x10000, &info, sizeof info), 0U);
}

TEST_F(ScriptedInspection, ReadsRunAcrossAdjacentBlocksAndStopAtAHole) {
    const ProcessHandle h = platform.OpenProcess(kRead, kPid);
    std::uint8_t bytes[8] = {};
    std::size_t n = 99;
    EXPECT_FALSE(platform.ReadProcessMemory(h, 0x10001, bytes, sizeof bytes, &n));
    ASSERT_EQ(n, 5U);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + n),
              (std::vector<std::uint8_t>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(platform.ReadProcessMemory(h, 0x10100, bytes, 1, &n));
    EXPECT_EQ(n, 1U);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_FALSE(platform.ReadProcessMemory(h, 0x10006, bytes, 1, &n));
    EXPECT_EQ(n, 0U);
    const ProcessHandle queryOnly = platform.OpenProcess(PROCESS_QUERY_INFORMATION, kPid);
    EXPECT_FALSE(platform.ReadProcessMemory(queryOnly, 0x10000, bytes, 1, &n));
    EXPECT_EQ(n, 0U);
}

TEST_F(ScriptedInspection, SnapshotHoldsTheScriptedModulesAndHeaps) {
    ToolhelpSnapshot all = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, kPid);
    ASSERT_TRUE(all);
    MODULEENTRY32 m;
    ASSERT_TRUE(platform.Module32First(all, &m));
    EXPECT_STREQ(m.szExePath, "/bin/app");
    EXPECT_EQ(m.th32ProcessID, kPid);
    ASSERT_TRUE(platform.Module32Next(all, &m));
    EXPECT_STREQ(m.szExePath, "/lib/libc.so.6");
    EXPECT_FALSE(platform.Module32Next(all, &m));
    ASSERT_TRUE(platform.Module32First(all, &m));
    EXPECT_STREQ(m.szExePath, "/bin/app");
    HEAPLIST32 heap;
    ASSERT_TRUE(platform.Heap32ListFirst(all, &heap));
    EXPECT_EQ(heap.th32HeapID, 0x10000U);
    EXPECT_EQ(heap.th32ProcessID, kPid);
    ASSERT_TRUE(platform.Heap32ListNext(all, &heap));
    EXPECT_EQ(heap.th32HeapID, 0x20000U);
    EXPECT_FALSE(platform.Heap32ListNext(all, &heap));

    ToolhelpSnapshot modulesOnly = platform.CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, kPid);
    ASSERT_TRUE(modulesOnly);
    EXPECT_TRUE(platform.Module32First(modulesOnly, &m));
    EXPECT_FALSE(platform.Heap32ListFirst(modulesOnly, &heap));

    EXPECT_FALSE(platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, kPid + 1));
    platform.findProcess(kPid)->snapshotFails = true;
    ToolhelpSnapshot failed = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, kPid);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(platform.Module32First(failed, &m));
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST_F(ScriptedInspection, HeapWalkDeliversTheEntriesInOrder) {
    HEAPENTRY32 e;
    ASSERT_TRUE(platform.Heap32First(&e, kPid, 0x10000));
    EXPECT_EQ(e.dwAddress, 0x10010U);
    EXPECT_EQ(e.th32ProcessID, kPid);
    EXPECT_EQ(e.th32HeapID, 0x10000U);
    HEAPENTRY32 stranger = e;
    stranger.th32HeapID = 0x20000;
    EXPECT_FALSE(platform.Heap32Next(&stranger));
    ASSERT_TRUE(platform.Heap32Next(&e));
    EXPECT_EQ(e.dwAddress, 0x10030U);
    EXPECT_EQ(e.dwFlags, LF32_FREE);
    EXPECT_FALSE(platform.Heap32Next(&e));

    EXPECT_FALSE(platform.Heap32First(&e, kPid, 0x20000));
    EXPECT_FALSE(platform.Heap32First(&e, kPid, 0x30000));
    EXPECT_FALSE(platform.Heap32First(&e, kPid + 1, 0x10000));

    // The process ends during the walk.
    ASSERT_TRUE(platform.Heap32First(&e, kPid, 0x10000));
    platform.removeProcess(kPid);
    EXPECT_FALSE(platform.Heap32Next(&e));
}

}  // namespace
}  // namespace tarnel
