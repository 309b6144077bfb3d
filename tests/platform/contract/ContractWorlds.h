// The two platforms of the contract suite, each with one live process laid out alike: the test
// child on Linux, and a scripted process set up to match it. Both map, at kArea, two read-write
// pages whose byte i is kSeed + i, then one inaccessible page, with nothing around them.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "tests/helpers/TestChild.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel::test {

inline constexpr std::uint64_t kPage = 0x1000;
inline constexpr std::uint64_t kTop = 0x7ffffffff000;   // top of user space, 4-level paging
inline constexpr std::uint64_t kArea = 0x100000000000;  // far from anything the kernel places
inline constexpr std::uint8_t kSeed = 7;

class LinuxWorld {
  public:
    static constexpr const char* kName = "Linux";

    void start() {
        auto started = TestChild::start();
        ASSERT_TRUE(started);
        child.emplace(std::move(*started));
        pid = static_cast<std::uint32_t>(child->pid());
        ASSERT_EQ(child->ask("pid"), std::to_string(pid));
        ASSERT_EQ(child->ask("map " + hex(kArea) + " 8192 rw " + std::to_string(kSeed)), "ok");
        ASSERT_EQ(child->ask("map " + hex(kArea + 2 * kPage) + " 4096 none 0"), "ok");
        exePath = std::filesystem::canonical(TARNEL_TEST_CHILD_PATH).string();
    }
    // The process ends and its parent has seen it go.
    void end() { child->reap(); }
    // The process ends; its parent has not reaped it.
    void endUnreaped() { ASSERT_TRUE(child->exitAsZombie()); }
    // The process reaps a child that used ms milliseconds of processor time.
    void reapBusyChild(int ms) { ASSERT_EQ(child->ask("child " + std::to_string(ms)), "ok"); }
    // Whether the process ends, killed, without our help (waiting long enough for a loaded
    // machine).
    bool endsKilled() {
        for (int waited = 0; waited < 1000; ++waited) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
                return false;
            }
            if (info.si_pid != 0) {
                return info.si_code == CLD_KILLED;
            }
            const timespec pause{0, 10000000};
            nanosleep(&pause, nullptr);
        }
        return false;
    }

    LinuxPlatform platform;
    std::uint32_t pid = 0;
    std::uint32_t parentPid = static_cast<std::uint32_t>(getpid());
    std::string exePath;

  private:
    static std::string hex(std::uint64_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }

    std::optional<TestChild> child;
};

class ScriptedWorld {
  public:
    static constexpr const char* kName = "Scripted";
    static constexpr std::uint64_t kImage = 0x400000;
    static constexpr std::uint64_t kHeap = 0x600000;

    void start() {
        platform.addProcess(1, "/sbin/init");
        ScriptedPlatform::Process& p = platform.addProcess(pid, exePath);
        p.parentPid = parentPid;
        p.figures.kernelNs = 20000000;
        p.figures.userNs = 50000000;
        p.figures.readBytes = 4096;
        p.figures.resident = 3 << 20;
        p.figures.residentPeak = 4 << 20;
        p.figures.privateBytes = 2 << 20;
        p.figures.privatePeak = 2 << 20;
        // The executable, the main heap and the area, as the Linux platform reads them.
        p.mappings = {
            test::mapping(kImage, kImage + kPage, "r--p", Backing::ElfFile, exePath, 77),
            test::mapping(kHeap, kHeap + 0x21000, "rw-p", Backing::Heap, "[heap]"),
            test::mapping(kArea, kArea + 2 * kPage, "rw-p"),
            test::mapping(kArea + 2 * kPage, kArea + 3 * kPage, "---p"),
        };
        std::vector<std::uint8_t>& bytes = p.readable[kArea];
        for (std::uint64_t i = 0; i < 2 * kPage; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(kSeed + i));
        }
        p.heaps = {{kHeap,
                    {test::heapBlock(kHeap + 0x10, 0x28), test::heapBlock(kHeap + 0x40, 0x40, true),
                     test::heapBlock(kHeap + 0x90, 0x108)}}};
        // A machine of one disk that works on while it is watched: each reading a 10 ms tick
        // later, a quarter of it busy.
        MachineSample& m = platform.machine;
        m.cpu = CpuTicks{1000, 0, 500, 8000, 0, 0, 0, 0};
        m.disks = std::vector<DiskCounters>{{true, 4000, 2000, 300}};
        m.paging = PagingCounts{50, 0};
        m.nominalMhz = 2400;
        platform.onSampleMachine = [](MachineSample& next) {
            next.cpu->user += 1;
            next.cpu->idle += 3;
            (*next.disks)[0].sectorsRead += 8;
        };
    }
    void end() { platform.removeProcess(pid); }
    void endUnreaped() { platform.findProcess(pid)->ended = true; }
    void reapBusyChild(int ms) {
        platform.findProcess(pid)->figures.childUserNs += static_cast<std::uint64_t>(ms) * 1000000;
    }
    bool endsKilled() { return platform.findProcess(pid) == nullptr; }

    ScriptedPlatform platform;
    std::uint32_t pid = 4242;
    std::uint32_t parentPid = 1;
    std::string exePath = "/opt/contract/tarnel_test_child";
};

}  // namespace tarnel::test
