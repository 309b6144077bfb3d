// The platform on Linux: processes from /proc, the machine sample from /proc and /sys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HeapWalkPlace.h"
#include "platform/Platform.h"
#include "platform/linux/GlibcHeap.h"
#include "platform/linux/MachineSources.h"
#include "platform/linux/MapsText.h"
#include "platform/linux/MemoryPeaks.h"
#include "platform/linux/ProcessSlots.h"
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
    bool endProcess(const ProcessRef& process) override;
    void closeProcess(const ProcessRef::State& state) override;
    std::uint32_t ownProcessId() override;
    ProcessHandle OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) override;
    void CloseHandle(const ProcessHandle::State& state) override;

    std::size_t VirtualQueryEx(const ProcessHandle& h, std::uint64_t address,
                               MEMORY_BASIC_INFORMATION* info, std::size_t size) override;
    bool ReadProcessMemory(const ProcessHandle& h, std::uint64_t address, void* buffer,
                           std::size_t size, std::size_t* bytesRead) override;
    ToolhelpSnapshot CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t pid) override;
    bool Heap32First(HEAPENTRY32* entry, std::uint32_t pid, std::uint64_t heapId) override;
    bool Heap32Next(HEAPENTRY32* entry) override;

    std::uint32_t processorCount() override;
    std::uint64_t monotonicMs() override;
    void sleepMs(std::uint32_t ms) override;
    std::optional<std::uint64_t> timeStampCounter() override;
    void sampleMachine(MachineSample& sample) override;
    std::string characterLocale() override;

  private:
    // Either right opens the process for reading.
    static constexpr std::uint32_t kReadRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

    // The slot of a handle that may query its process, or null.
    linux_platform::ProcessSlots::Slot* slotOf(const ProcessHandle& h);
    // The process's maps text and the mappings parsed from it, which point into the text. Held
    // only by the operation that reads them: a big address space's picture runs to megabytes.
    struct MapsReading {
        linux_platform::ReadBuffer text;
        std::vector<linux_platform::Mapping> mappings;
    };
    // False when maps cannot be read or is empty.
    static bool readMappings(linux_platform::ProcessSlots::Slot& slot, MapsReading& maps);
    // The bytes from address up to the first unreadable one; 0 unless the slot's process still
    // has its address space after the read, so that a reused identifier never answers.
    std::size_t readRemote(linux_platform::ProcessSlots::Slot& slot, std::uint64_t address,
                           std::span<std::uint8_t> into);
    // readRemote through the slot that a handle of this identity held, for as long as it lasts.
    linux_platform::RemoteRead remoteReader(std::uint64_t identity);
    // The regions of the handle's process, read and parsed at its first query; null on failure.
    const std::vector<linux_platform::Region>* regionsOf(const ProcessHandle& h);
    bool deliverChunk(HEAPENTRY32* entry);

    linux_platform::UniqueFd procRoot_;
    linux_platform::UniqueFd sysRoot_;
    linux_platform::ReadBuffer buffer_;
    linux_platform::ProcessSlots slots_;
    linux_platform::MemoryPeaks peaks_;
    linux_platform::MachineSources machine_;
    std::uint64_t nextHandleId_ = 1;
    // The picture of one handle's address space, kept until that handle closes.
    struct RegionCache {
        std::uint64_t handleId = 0;
        bool valid = false;
        std::vector<linux_platform::Region> regions;
    } regionCache_;
    HeapWalkPlace heapWalk_;
    linux_platform::ChunkWalk chunks_;
    std::uint64_t ticksPerSecond_;
    std::uint64_t bootNs_;  // from 1970 to boot
};

}  // namespace tarnel
