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

#include "platform/HeapWalkPlace.h"
#include "platform/Platform.h"

namespace tarnel {

class ScriptedPlatform : public Platform {
  public:
    struct Process {
        std::uint32_t pid = 0;
        std::string modulePath;  // empty: the process has no module
        bool openable = true;    // false: every open is refused
        // true: the rights to read it are refused (a process that is not dumpable); it may still
        // be ended and its times read with PROCESS_QUERY_LIMITED_INFORMATION
        bool unreadable = false;
        bool terminateFails = false;
        std::uint64_t creationTime = 0;  // 100-ns units; each new process gets its own
        std::uint64_t kernelTime = 0;    // 100-ns units
        std::uint64_t userTime = 0;
        IO_COUNTERS io;
        PROCESS_MEMORY_COUNTERS memory;
        // At or above 0: the process ends once this many more opens have succeeded.
        int opensBeforeExit = -1;
        // At or above 0: the process ends once this many more queries through a handle have
        // answered, so that it can end between two queries of one handle.
        int queriesBeforeExit = -1;
        // Runs at each successful open, before the query made through it: scripts readings
        // call by call.
        std::function<void(Process&)> onOpen;
        std::uint64_t opens = 0;  // successful opens so far
        std::uint64_t identity = 0;

        // Address space, for the inspector. A query answers the region that holds the address from
        // the address's page on, cut at the top; outside the regions it fails.
        std::vector<MEMORY_BASIC_INFORMATION> regions;  // ascending
        // Readable bytes by the address of their first; every other byte is unreadable.
        std::map<std::uint64_t, std::vector<std::uint8_t>> readable;
        std::vector<MODULEENTRY32> modules;
        struct Heap {
            std::uint64_t id = 0;
            std::vector<HEAPENTRY32> entries;  // process and heap fields are filled in
        };
        std::vector<Heap> heaps;
        bool snapshotFails = false;
    };

    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // A new process; one already holding the identifier ends and this one takes its place.
    Process& addProcess(std::uint32_t pid, std::string modulePath);
    void removeProcess(std::uint32_t pid);
    Process* findProcess(std::uint32_t pid);
    const std::vector<std::uint32_t>& terminated() const { return terminated_; }
    int openHandles() const { return openHandles_; }
    // Address-space queries fail at and above it; none: user space runs to the end of 64 bits.
    std::optional<std::uint64_t> userSpaceTop = 0x7ffffffff000;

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
    std::uint32_t currentProcessId = 99999;

    bool EnumProcesses(std::uint32_t* ids, std::uint32_t cb, std::uint32_t* cbReturned) override;
    ProcessHandle OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) override;
    bool EnumProcessModules(const ProcessHandle& h, HMODULE* modules, std::uint32_t cb,
                            std::uint32_t* cbNeeded) override;
    std::uint32_t GetModuleBaseNameA(const ProcessHandle& h, HMODULE module, char* name,
                                     std::uint32_t size) override;
    std::uint32_t GetModuleFileNameExA(const ProcessHandle& h, HMODULE module, char* name,
                                       std::uint32_t size) override;
    bool GetProcessTimes(const ProcessHandle& h, FILETIME* creation, FILETIME* exit,
                         FILETIME* kernel, FILETIME* user) override;
    bool GetProcessIoCounters(const ProcessHandle& h, IO_COUNTERS* counters) override;
    bool GetProcessMemoryInfo(const ProcessHandle& h, PROCESS_MEMORY_COUNTERS* counters,
                              std::uint32_t cb) override;
    bool TerminateProcess(const ProcessHandle& h, std::uint32_t exitCode) override;
    void CloseHandle(const ProcessHandle::State& state) override;

    std::size_t VirtualQueryEx(const ProcessHandle& h, std::uint64_t address,
                               MEMORY_BASIC_INFORMATION* info, std::size_t size) override;
    bool ReadProcessMemory(const ProcessHandle& h, std::uint64_t address, void* buffer,
                           std::size_t size, std::size_t* bytesRead) override;
    ToolhelpSnapshot CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t pid) override;
    bool Heap32First(HEAPENTRY32* entry, std::uint32_t pid, std::uint64_t heapId) override;
    bool Heap32Next(HEAPENTRY32* entry) override;
    std::uint32_t GetCurrentProcessId() override;

    std::uint32_t processorCount() override;
    std::uint64_t monotonicMs() override;
    void sleepMs(std::uint32_t ms) override;
    std::optional<std::uint64_t> timeStampCounter() override;
    void sampleMachine(MachineSample& sample) override;
    std::string characterLocale() override { return locale; }

  private:
    // The process a handle opened, or null when it has ended since.
    Process* live(const ProcessHandle& h);
    // The same, and null too when the handle holds none of rights.
    Process* live(const ProcessHandle& h, std::uint32_t rights);
    // The executable's path for a module token, or null.
    const std::string* modulePath(const ProcessHandle& h, HMODULE module);
    bool deliverHeapEntry(HEAPENTRY32* entry);

    std::map<std::uint32_t, std::unique_ptr<Process>> processes_;
    std::vector<std::uint32_t> terminated_;
    std::uint64_t nextIdentity_ = 1;
    int openHandles_ = 0;

    // The latest heap walk: the process it reads and the index of its next entry.
    HeapWalkPlace heapWalk_;
    std::uint64_t heapWalkIdentity_ = 0;
    std::size_t heapWalkNext_ = 0;
};

}  // namespace tarnel
