// The platform on Linux: processes and their address spaces from /proc and system calls, the
// machine sample from /proc and /sys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/GlibcHeap.h"
#include "platform/linux/MachineSources.h"
#include "platform/linux/MemoryPeaks.h"
#include "platform/linux/ProcessText.h"
#include "platform/linux/ReadBuffer.h"
#include "platform/linux/UniqueFd.h"

namespace tarnel {

class LinuxPlatform : public Platform {
  public:
    // The roots are where procfs and sysfs are read; tests point them at trees of their own.
    explicit LinuxPlatform(const std::string& procRoot = "/proc",
                           const std::string& sysRoot = "/sys");
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    bool processIds(std::vector<std::uint32_t>& ids) override;
    ProcessOpening openProcess(std::uint32_t pid, ProcessUse use) override;
    ProcessSampleParts sampleProcess(const ProcessRef& process, ProcessFigures& figures,
                                     std::span<char> exePath) override;
    std::optional<std::string_view> executablePath(const ProcessRef& process,
                                                   std::span<char> path) override;
    std::optional<ProcessLineage> processLineage(std::uint32_t pid) override;
    MemberSampleParts sampleMember(std::uint32_t pid, std::int64_t startTime,
                                   ProcessFigures& figures) override;
    bool endProcess(const ProcessRef& process) override;
    void closeProcess(const ProcessRef::State& state) override;
    std::uint32_t ownProcessId() override;

    bool readMappings(const ProcessRef& process, std::vector<Mapping>& mappings) override;
    std::uint64_t userSpaceTop() override;
    std::size_t readMemory(const ProcessRef& process, std::uint64_t address,
                           std::span<std::uint8_t> into) override;
    bool readHeaps(const ProcessRef& process, std::vector<std::uint64_t>& ids) override;
    bool readHeapBlocks(const ProcessRef& process, std::uint64_t heapId, std::size_t most,
                        std::vector<HeapBlock>& blocks) override;

    std::uint32_t processorCount() override;
    std::uint64_t monotonicMs() override;
    void sleepMs(std::uint32_t ms) override;
    std::optional<std::uint64_t> timeStampCounter() override;
    void sampleMachine(MachineSample& sample) override;
    std::string characterLocale() override;

  private:
    // Nanoseconds from 1970 to a start given in clock ticks from boot.
    std::int64_t startTimeOf(std::uint64_t startTicks) const;
    void readTimes(const linux_platform::StatFields& stat, ProcessFigures& figures) const;
    // The pinned process has ended (it may still wait to be reaped).
    static bool hasEnded(int pidFd);
    // A reference for reading whose process still runs.
    static bool readsAddressSpace(const ProcessRef& process);
    // The bytes from address up to the first unreadable one; 0 unless the reference's process
    // still runs after the read, so that a reused identifier never answers.
    std::size_t readRemote(const ProcessRef& process, std::uint64_t address,
                           std::span<std::uint8_t> into);
    // readRemote through process, for as long as the reference lasts.
    linux_platform::RemoteRead remoteReader(const ProcessRef& process);
    // The process's mappings as visitMaps gives them, read afresh and held by no one after: what
    // the heap queries look through. False when they cannot be read or the process ended.
    bool visitMappings(const ProcessRef& process, const std::function<bool(const Mapping&)>& visit);

    linux_platform::UniqueFd procRoot_;
    linux_platform::UniqueFd sysRoot_;
    linux_platform::ReadBuffer buffer_;
    linux_platform::MemoryPeaks peaks_;
    linux_platform::MachineSources machine_;
    // A heap query's walk with its window of the heap.
    linux_platform::ChunkWalk chunks_;
    std::uint64_t ticksPerSecond_;
    std::uint64_t bootNs_;  // from 1970 to boot
};

}  // namespace tarnel
