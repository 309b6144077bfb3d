// The services the program needs from the operating system, one interface for every system.
// One object is created at start-up and handed to its users; tests hand the scripted one instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MachineSample.h"
#include "platform/MemoryRecords.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessRef.h"
#include "platform/Records.h"
#include "platform/ToolhelpSnapshot.h"

namespace tarnel {

class Platform {
  public:
    virtual ~Platform() = default;

    // Processes.
    // Every identifier, ascending, into ids (its storage reused); false when none can be listed.
    virtual bool processIds(std::vector<std::uint32_t>& ids) = 0;
    virtual ProcessOpening openProcess(std::uint32_t pid, ProcessUse use) = 0;
    // One sample through a reference opened for reading: the executable's link read once into
    // exePath (cut to fit, '\0' after it), then the times, memory and input/output, each written
    // to figures only when read. Nothing is read through a reference for ending.
    virtual ProcessSampleParts sampleProcess(const ProcessRef& process, ProcessFigures& figures,
                                             std::span<char> exePath) = 0;
    // The executable's path alone, as a sample reads it.
    virtual std::optional<std::string_view> executablePath(const ProcessRef& process,
                                                           std::span<char> path) = 0;
    // Kills the process through a reference opened for ending.
    virtual bool endProcess(const ProcessRef& process) = 0;
    // Called by a reference when it goes out of scope.
    virtual void closeProcess(const ProcessRef::State& state) = 0;
    virtual std::uint32_t ownProcessId() = 0;

    // A handle for the address-space queries below; empty when the process does not exist or
    // may not be read. A query through an empty handle or one whose process has ended answers 0.
    virtual ProcessHandle OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) = 0;
    // Called by a handle when it goes out of scope.
    virtual void CloseHandle(const ProcessHandle::State& state) = 0;

    // Address space of another process.
    // The region that holds address: BaseAddress is the address's page, RegionSize runs from there
    // to the region's end. Returns the record's size, or 0 when no region can be described there,
    // at or above the top of user space, or when size is too small for the record.
    virtual std::size_t VirtualQueryEx(const ProcessHandle& h, std::uint64_t address,
                                       MEMORY_BASIC_INFORMATION* info, std::size_t size) = 0;
    // Copies the bytes from address up to the first unreadable one; *bytesRead (when given) counts
    // them. True only when all size bytes were read. Needs a handle opened with PROCESS_VM_READ.
    virtual bool ReadProcessMemory(const ProcessHandle& h, std::uint64_t address, void* buffer,
                                   std::size_t size, std::size_t* bytesRead) = 0;
    // The process's modules (TH32CS_SNAPMODULE) and heaps (TH32CS_SNAPHEAPLIST) at this moment;
    // a false snapshot when the process cannot be read.
    virtual ToolhelpSnapshot CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t pid) = 0;
    // Walks of a snapshot's records: First delivers the first record, Next the one after the last
    // delivered; false when there is none.
    bool Module32First(ToolhelpSnapshot& s, MODULEENTRY32* entry) {
        return ToolhelpSnapshot::deliver(s.modules_, 0, s.nextModule_, entry);
    }
    bool Module32Next(ToolhelpSnapshot& s, MODULEENTRY32* entry) {
        return ToolhelpSnapshot::deliver(s.modules_, s.nextModule_, s.nextModule_, entry);
    }
    bool Heap32ListFirst(ToolhelpSnapshot& s, HEAPLIST32* list) {
        return ToolhelpSnapshot::deliver(s.heapLists_, 0, s.nextHeapList_, list);
    }
    bool Heap32ListNext(ToolhelpSnapshot& s, HEAPLIST32* list) {
        return ToolhelpSnapshot::deliver(s.heapLists_, s.nextHeapList_, s.nextHeapList_, list);
    }
    // The entries of one heap, read from the process itself (no snapshot needed). Next continues
    // the latest walk from the entry it delivered last; false at the end, and for an entry that
    // is not that one.
    virtual bool Heap32First(HEAPENTRY32* entry, std::uint32_t pid, std::uint64_t heapId) = 0;
    virtual bool Heap32Next(HEAPENTRY32* entry) = 0;

    // Machine.
    // The online processors, at least 1.
    virtual std::uint32_t processorCount() = 0;
    // Milliseconds of a clock that never goes back.
    virtual std::uint64_t monotonicMs() = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;
    // The processor's time-stamp counter; none on a processor without one.
    virtual std::optional<std::uint64_t> timeStampCounter() = 0;
    // Reads the machine-wide counters into sample, whose storage is reused.
    virtual void sampleMachine(MachineSample& sample) = 0;
    // The locale that governs character types, as the C library chooses it ("C" when none is set).
    virtual std::string characterLocale() = 0;
};

inline void ProcessRef::close() {
    if (owner_ != nullptr) {
        std::exchange(owner_, nullptr)->closeProcess(state_);
    }
}

inline void ProcessHandle::close() {
    if (owner_ != nullptr) {
        std::exchange(owner_, nullptr)->CloseHandle(state_);
    }
}

}  // namespace tarnel
