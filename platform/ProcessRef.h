// A process as the program holds it: pinned by the system so that no later process given the same
// identifier is ever read or ended through it, and closed when it goes out of scope.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnel {

class Platform;

// What a reference is opened for: reading needs the kernel's leave to read the process (its own
// user's, and dumpable), ending needs the leave to signal it.
enum class ProcessUse { Read, End };

enum class OpenRefusal { None, NotFound, AccessDenied };

class ProcessRef {
  public:
    // What an implementation keeps in a reference; its descriptors belong to the implementation.
    struct State {
        std::uint32_t pid = 0;
        ProcessUse use = ProcessUse::Read;
        std::int64_t startTime = 0;
        std::uint64_t startTicks = 0;  // clock ticks from boot, as the kernel counts them
        int pidFd = -1;
        int dirFd = -1;
        int statFd = -1;
        int statusFd = -1;
        int ioFd = -1;
        std::uint64_t identity = 0;
    };

    ProcessRef() = default;
    ProcessRef(Platform* owner, const State& state) : owner_(owner), state_(state) {}
    ProcessRef(const ProcessRef&) = delete;
    ProcessRef& operator=(const ProcessRef&) = delete;
    ProcessRef(ProcessRef&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), state_(other.state_) {}
    ProcessRef& operator=(ProcessRef&& other) noexcept {
        if (this != &other) {
            close();
            owner_ = std::exchange(other.owner_, nullptr);
            state_ = other.state_;
        }
        return *this;
    }
    ~ProcessRef() { close(); }

    explicit operator bool() const { return owner_ != nullptr; }
    std::uint32_t pid() const { return state_.pid; }
    bool reads() const { return owner_ != nullptr && state_.use == ProcessUse::Read; }
    // Nanoseconds from 1970 to the process's start, never 0: with the identifier it names one
    // process among all that have held that identifier.
    std::int64_t startTime() const { return state_.startTime; }
    const State& state() const { return state_; }

    void close();

  private:
    Platform* owner_ = nullptr;
    State state_;
};

struct ProcessOpening {
    ProcessRef process;  // empty when refused
    OpenRefusal refusal = OpenRefusal::None;
    // Given with the process and with a denial of access, which it tells from a newcomer's.
    std::optional<std::int64_t> startTime;
};

// The figures of one process. A sample writes only the parts it could read.
struct ProcessFigures {
    std::uint64_t kernelNs = 0;  // processor time in the kernel
    std::uint64_t userNs = 0;
    std::uint64_t resident = 0;  // bytes
    std::uint64_t residentPeak = 0;
    std::uint64_t privateBytes = 0;  // committed to the process alone
    std::uint64_t privatePeak = 0;
    std::uint64_t readBytes = 0;  // from storage
    std::uint64_t writeBytes = 0;
    // Processor time of the children the process has reaped, theirs included: read with the
    // times. Its input/output already holds theirs.
    std::uint64_t childKernelNs = 0;
    std::uint64_t childUserNs = 0;
};

struct ProcessSampleParts {
    // Within the caller's buffer; none for a process without an executable (a kernel thread, an
    // ended process not yet reaped), one that is gone or may not be read.
    std::optional<std::string_view> exePath;
    bool times = false;
    bool memory = false;
    bool io = false;
};

// Where a process stands among the others, as a tree of processes follows it.
struct ProcessLineage {
    std::uint32_t parentPid = 0;  // 0: none (the first process, kernel threads' own)
    std::int64_t startTime = 0;   // as ProcessRef::startTime gives it
    bool ended = false;           // it has exited and waits for its parent to reap it
};

// What a sample of a tree's member read: none of it when the process is gone (reaped, or its
// identifier now held by another).
struct MemberSampleParts {
    std::optional<ProcessLineage> lineage;
    bool times = false;
    bool memory = false;
    bool io = false;
};

}  // namespace tarnel
