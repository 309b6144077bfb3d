// A deterministic platform for tests: processes, clocks and the machine sample are whatever
// the test scripts, and every call is counted where a test needs to see it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tarnel {

class ScriptedPlatform : public Platform {
  public:
    struct Process {
        std::uint32_t pid = 0;
        std::string modulePath;  // empty: the process has no module
        bool openable = true;    // false: every open is refused as if it were not found
        // true: opens for reading are refused and a reference kept for reading reads no path
        // (a process that is not dumpable); it may still be opened for ending
        bool unreadable = false;
        bool terminateFails = false;
        std::int64_t startTime = 0;  // each new process gets its own
        std::uint32_t parentPid = 0;
        // Exited and not yet reaped: listed and read as a tree's member (memory none), but no
        // longer opened or read through references.
        bool ended = false;
        ProcessFigures figures;
        // At or above 0: the process ends once this many more opens have succeeded.
        int opensBeforeExit = -1;
        // At or above 0: the process ends once this many more queries have answered, so that it
        // can end between two of them. Each part of a sample is one query: the executable's
        // path, the times, the memory and the input/output, in that order.
        int queriesBeforeExit = -1;
        // Runs at each successful open, before the query made through it: scripts readings
        // call by call.
        std::function<void(Process&)> onOpen;
        // Runs at each sample of the living process, before it is read: scripts a watch's
        // readings cycle by cycle.
        std::function<void(Process&)> onSample;
        std::uint64_t opens = 0;     // successful opens so far
        std::uint64_t exeReads = 0;  // readings of the executable's path so far
        std::uint64_t identity = 0;

        // Address space, for the inspector: the mappings as read, ascending below the top.
        std::vector<Mapping> mappings;
        // Readable bytes by the address of their first; every other byte is unreadable.
        std::map<std::uint64_t, std::vector<std::uint8_t>> readable;
        struct Heap {
            std::uint64_t id = 0;
            std::vector<HeapBlock> blocks;
        };
        std::vector<Heap> heaps;  // the main heap first
        bool heapsFail = false;   // no heap can be read
    };

    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // A new process; one already holding the identifier ends and this one takes its place.
    Process& addProcess(std::uint32_t pid, std::string modulePath);
    void removeProcess(std::uint32_t pid);
    Process* findProcess(std::uint32_t pid);
    const std::vector<std::uint32_t>& terminated() const { return terminated_; }
    int openHandles() const { return openHandles_; }
    // Where user space ends.
    std::uint64_t spaceTop = 0x7ffffffff000;

    // Clocks: advance moves the monotonic clock and the time-stamp counter together; sleepMs
    // advances.
    void advance(std::uint64_t ms);
    std::uint64_t nowMs = 100000;
    std::uint64_t tsc = 1000000;
    std::uint64_t tscPerMs = 2400000;  // 2.4 GHz
    bool tscPresent = true;
    std::uint64_t sleptMs = 0;

    // Machine. A sample is machine as it stands, taken at nowMs, after onSampleMachine has
    // changed it (where set).
    std::uint32_t processors = 4;
    MachineSample machine;
    std::function<void(MachineSample&)> onSampleMachine;
    int machineSamples = 0;  // samples taken so far
    std::string locale = "C.UTF-8";
    std::uint32_t ownPid = 99999;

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
    std::uint64_t userSpaceTop() override { return spaceTop; }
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
    std::string characterLocale() override { return locale; }

  private:
    // The process of this identity for one more query, or null when it has ended.
    Process* live(std::uint32_t pid, std::uint64_t identity);
    // The process a reference for reading holds, for one more query; null when it has ended.
    Process* reading(const ProcessRef& process);
    // Takes one successful open, or ends the process when its opens are counted out.
    Process* opened(std::uint32_t pid);

    std::map<std::uint32_t, std::unique_ptr<Process>> processes_;
    std::vector<std::uint32_t> terminated_;
    std::uint64_t nextIdentity_ = 1;
    int openHandles_ = 0;
};

}  // namespace tarnel
