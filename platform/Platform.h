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

#include "platform/AddressSpace.h"
#include "platform/MachineSample.h"
#include "platform/ProcessRef.h"
#include "platform/Records.h"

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
    // to figures only when read. Nothing more is read of a process without an executable (a
    // kernel thread, one ended but not reaped), nor through a reference for ending.
    virtual ProcessSampleParts sampleProcess(const ProcessRef& process, ProcessFigures& figures,
                                             std::span<char> exePath) = 0;
    // The executable's path alone, as a sample reads it.
    virtual std::optional<std::string_view> executablePath(const ProcessRef& process,
                                                           std::span<char> path) = 0;
    // A tree of processes reads its members by identifier and start time, without references,
    // so that a large tree holds no descriptors.
    // The lineage of the process with this identifier; none when no process has it.
    virtual std::optional<ProcessLineage> processLineage(std::uint32_t pid) = 0;
    // The figures of the process with this identifier and start time: the times with those of
    // its reaped children, the resident and private memory (not their peaks) and the
    // input/output, each written to figures only when read. An ended process not yet reaped is
    // still read: its times and input/output are final and it holds no memory.
    virtual MemberSampleParts sampleMember(std::uint32_t pid, std::int64_t startTime,
                                           ProcessFigures& figures) = 0;
    // Kills the process through a reference opened for ending.
    virtual bool endProcess(const ProcessRef& process) = 0;
    // Called by a reference when it goes out of scope.
    virtual void closeProcess(const ProcessRef::State& state) = 0;
    virtual std::uint32_t ownProcessId() = 0;

    // Address space, through a reference opened for reading; a reference for ending, or one whose
    // process has ended, reads nothing.
    // The mappings below the top of user space, ascending, into mappings (its storage reused);
    // false, with none, when they cannot be read.
    virtual bool readMappings(const ProcessRef& process, std::vector<Mapping>& mappings) = 0;
    // Where user space ends: every mapping lies below it.
    virtual std::uint64_t userSpaceTop() = 0;
    // Copies the bytes from address up to the first unreadable one, at most into.size() of them;
    // how many.
    virtual std::size_t readMemory(const ProcessRef& process, std::uint64_t address,
                                   std::span<std::uint8_t> into) = 0;
    // The C library's heaps, each named by the start of its mapping: the main heap first, then
    // the thread arenas' by address; into ids (its storage reused). False when none can be read.
    virtual bool readHeaps(const ProcessRef& process, std::vector<std::uint64_t>& ids) = 0;
    // The first `most` blocks of heap heapId, by address, into blocks (its storage reused); false,
    // with none, when heapId names none of the process's heaps.
    virtual bool readHeapBlocks(const ProcessRef& process, std::uint64_t heapId, std::size_t most,
                                std::vector<HeapBlock>& blocks) = 0;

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

}  // namespace tarnel
