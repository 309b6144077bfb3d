// The process half of the Linux platform: the process list, handles and the figures of one
// process from /proc.
#include "platform/linux/LinuxPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <limits>

#include "platform/TextCopy.h"
#include "platform/linux/Clock.h"
#include "platform/linux/ProcessText.h"

namespace tarnel {

using linux_platform::ExeLink;
using linux_platform::ProcessSlots;
using linux_platform::ProcFile;

namespace {

constexpr HMODULE kMainModule = 1;
constexpr std::uint64_t kUnitsPerSecond = 10000000;  // FILETIME counts 100 ns
// From 1601-01-01, the FILETIME origin, to 1970-01-01.
constexpr std::uint64_t kUnixEpochIn100ns = 116444736000000000ULL;

std::uint64_t ticksTo100ns(std::uint64_t ticks, std::uint64_t ticksPerSecond) {
    return ticks / ticksPerSecond * kUnitsPerSecond +
           ticks % ticksPerSecond * kUnitsPerSecond / ticksPerSecond;
}

int pidfdOpen(std::uint32_t pid) {
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
        return -1;
    }
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U));
}

bool pidfdSignal(int pidFd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0U) == 0;
}

// The process identifier a /proc entry's name gives, or nullopt for other entries.
std::optional<std::uint32_t> pidOfEntry(const char* name) {
    const char* end = name + std::strlen(name);
    std::uint32_t pid = 0;
    const auto [last, ec] = std::from_chars(name, end, pid);
    return ec == std::errc() && last == end && name[0] != '\0' ? std::optional(pid) : std::nullopt;
}

}  // namespace

LinuxPlatform::LinuxPlatform(const std::string& procRoot, const std::string& sysRoot)
    : procRoot_(::open(procRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      sysRoot_(::open(sysRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      slots_(procRoot_.get()),
      machine_(procRoot_.get(), sysRoot_.get()) {
    const long tck = ::sysconf(_SC_CLK_TCK);
    ticksPerSecond_ = tck > 0 ? static_cast<std::uint64_t>(tck) : 100;
    // Start times count clock ticks from boot, on the clock that goes on during suspend.
    const std::uint64_t bootNs = linux_platform::nanosecondsOf(CLOCK_REALTIME) -
                                 linux_platform::nanosecondsOf(CLOCK_BOOTTIME);
    bootTime100ns_ = kUnixEpochIn100ns + bootNs / 100;
}

LinuxPlatform::~LinuxPlatform() = default;

bool LinuxPlatform::EnumProcesses(std::uint32_t* ids, std::uint32_t cb, std::uint32_t* cbReturned) {
    const std::size_t capacity = cb / 4;
    if (cbReturned == nullptr || (ids == nullptr && capacity > 0)) {
        return false;
    }
    const linux_platform::UniqueFd dir(
        ::openat(procRoot_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        return false;
    }
    // The smallest identifiers are kept in a max-heap, so a short array holds the first ones in
    // ascending order whatever order the directory lists them in.
    std::size_t count = 0;
    bool complete = true;
    alignas(dirent64) char entries[8192];
    for (;;) {
        const ssize_t n = ::getdents64(dir.get(), entries, sizeof(entries));
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (entry->d_reclen == 0) {
                return false;
            }
            at += entry->d_reclen;
            const auto pid = pidOfEntry(entry->d_name);
            if (!pid || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) {
                continue;
            }
            if (count < capacity) {
                ids[count++] = *pid;
                std::push_heap(ids, ids + count);
            } else {
                complete = false;
                if (capacity > 0 && *pid < ids[0]) {
                    std::pop_heap(ids, ids + count);
                    ids[count - 1] = *pid;
                    std::push_heap(ids, ids + count);
                }
            }
        }
    }
    std::sort_heap(ids, ids + count);
    *cbReturned = static_cast<std::uint32_t>(count * 4);

    // Forget what was kept for processes that have ended; past a short array's last identifier
    // nothing is known.
    const std::span<const std::uint32_t> listed(ids, count);
    const std::uint32_t limit =
        complete ? std::numeric_limits<std::uint32_t>::max() : (count > 0 ? ids[count - 1] : 0);
    slots_.retainOnly(listed, limit);
    peaks_.retainOnly(listed, limit);
    return true;
}

ProcessHandle LinuxPlatform::OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) {
    const bool reads = (desiredAccess & kReadRights) != 0;
    const bool terminates = (desiredAccess & PROCESS_TERMINATE) != 0;
    const bool limited = (desiredAccess & PROCESS_QUERY_LIMITED_INFORMATION) != 0;
    if (!reads && !terminates && !limited) {
        return {};
    }
    ProcessHandle::State state;
    state.pid = pid;
    state.access = desiredAccess;
    state.handleId = nextHandleId_++;
    if (reads) {
        ProcessSlots::Slot* slot = slots_.acquire(pid);
        if (slot == nullptr) {
            return {};
        }
        state.dirFd = slot->dir.get();
        state.identity = slot->serial;
    }
    if (terminates || limited) {
        // Signal 0 asks whether we may signal the process without sending anything.
        linux_platform::UniqueFd pidFd(pidfdOpen(pid));
        if (!pidFd || (terminates && !pidfdSignal(pidFd.get(), 0))) {
            if (reads) {
                slots_.release(state.identity);
            }
            return {};
        }
        state.pidFd = pidFd.release();
    }
    return ProcessHandle(this, state);
}

void LinuxPlatform::CloseHandle(const ProcessHandle::State& state) {
    if (state.handleId == regionCache_.handleId) {
        regionCache_ = {};  // its room as well: the picture of a big address space is large
    }
    if (state.pidFd >= 0) {
        ::close(state.pidFd);
    }
    if (state.dirFd >= 0) {
        slots_.release(state.identity);
    }
}

ProcessSlots::Slot* LinuxPlatform::slotOf(const ProcessHandle& h) {
    return h && h.state().dirFd >= 0 ? slots_.find(h.state().identity) : nullptr;
}

std::optional<std::string_view> LinuxPlatform::readProcessFile(ProcessSlots::Slot& slot,
                                                               ProcFile which) {
    return buffer_.readWhole(ProcessSlots::file(slot, which));
}

bool LinuxPlatform::EnumProcessModules(const ProcessHandle& h, HMODULE* modules, std::uint32_t cb,
                                       std::uint32_t* cbNeeded) {
    ProcessSlots::Slot* slot = slotOf(h);
    if (slot == nullptr || cbNeeded == nullptr || (modules == nullptr && cb >= sizeof(HMODULE))) {
        return false;
    }
    char probe[1];
    switch (linux_platform::readExeLink(slot->dir.get(), probe).state) {
        case ExeLink::Module:
            *cbNeeded = sizeof(HMODULE);
            if (cb >= sizeof(HMODULE)) {
                modules[0] = kMainModule;
            }
            return true;
        case ExeLink::NoModule:
            *cbNeeded = 0;
            return true;
        default:
            return false;
    }
}

std::optional<std::string_view> LinuxPlatform::modulePath(const ProcessHandle& h, HMODULE module,
                                                          std::span<char> buffer) {
    // 0 stands for the executable too, so a caller that listed no modules can still name it.
    ProcessSlots::Slot* slot = slotOf(h);
    if (slot == nullptr || (module != kMainModule && module != 0)) {
        return std::nullopt;
    }
    const auto reading = linux_platform::readExeLink(slot->dir.get(), buffer);
    return reading.state == ExeLink::Module ? std::optional(reading.path) : std::nullopt;
}

std::uint32_t LinuxPlatform::GetModuleBaseNameA(const ProcessHandle& h, HMODULE module, char* name,
                                                std::uint32_t size) {
    char path[PATH_MAX];
    const auto full = modulePath(h, module, path);
    return full ? copyTruncated(baseNameOf(*full), name, size) : 0;
}

std::uint32_t LinuxPlatform::GetModuleFileNameExA(const ProcessHandle& h, HMODULE module,
                                                  char* name, std::uint32_t size) {
    char path[PATH_MAX];
    const auto full = modulePath(h, module, path);
    return full ? copyTruncated(*full, name, size) : 0;
}

std::optional<linux_platform::StatFields> LinuxPlatform::limitedStat(const ProcessHandle& h) {
    if (!h || (h.state().access & PROCESS_QUERY_LIMITED_INFORMATION) == 0 || h.state().pidFd < 0) {
        return std::nullopt;
    }
    // Anyone may read a process's stat. It is the pinned process's own when that process has
    // not ended by the time it was read: until then no other process can have its number.
    const std::string name = std::to_string(h.state().pid) + "/stat";
    const auto text = buffer_.readWholeAt(procRoot_.get(), name.c_str());
    auto stat = text ? linux_platform::parseStat(*text) : std::nullopt;
    pollfd ended{h.state().pidFd, POLLIN, 0};
    return stat && ::poll(&ended, 1, 0) == 0 ? stat : std::nullopt;
}

bool LinuxPlatform::GetProcessTimes(const ProcessHandle& h, FILETIME* creation, FILETIME* exit,
                                    FILETIME* kernel, FILETIME* user) {
    if (creation == nullptr || exit == nullptr || kernel == nullptr || user == nullptr) {
        return false;
    }
    ProcessSlots::Slot* slot = slotOf(h);
    std::optional<linux_platform::StatFields> stat;
    if (slot != nullptr) {
        const auto text = readProcessFile(*slot, ProcFile::Stat);
        stat = text ? linux_platform::parseStat(*text) : std::nullopt;
        if (stat) {
            slot->startTicks = stat->startTicks;
        }
    } else {
        stat = limitedStat(h);
    }
    if (!stat) {
        return false;
    }
    *creation = int64ToFileTime(bootTime100ns_ + ticksTo100ns(stat->startTicks, ticksPerSecond_));
    *exit = FILETIME{};
    *kernel = int64ToFileTime(ticksTo100ns(stat->kernelTicks, ticksPerSecond_));
    *user = int64ToFileTime(ticksTo100ns(stat->userTicks, ticksPerSecond_));
    return true;
}

bool LinuxPlatform::GetProcessIoCounters(const ProcessHandle& h, IO_COUNTERS* counters) {
    ProcessSlots::Slot* slot = slotOf(h);
    if (slot == nullptr || counters == nullptr) {
        return false;
    }
    const auto text = readProcessFile(*slot, ProcFile::Io);
    const auto io = text ? linux_platform::parseIo(*text) : std::nullopt;
    if (!io) {
        return false;
    }
    // Linux counts no "other" input/output.
    *counters = IO_COUNTERS{};
    counters->ReadOperationCount = io->readCalls;
    counters->WriteOperationCount = io->writeCalls;
    counters->ReadTransferCount = io->readBytes;
    counters->WriteTransferCount = io->writeBytes;
    return true;
}

bool LinuxPlatform::GetProcessMemoryInfo(const ProcessHandle& h, PROCESS_MEMORY_COUNTERS* counters,
                                         std::uint32_t cb) {
    ProcessSlots::Slot* slot = slotOf(h);
    if (slot == nullptr || counters == nullptr || cb < sizeof(PROCESS_MEMORY_COUNTERS)) {
        return false;
    }
    const auto status = readProcessFile(*slot, ProcFile::Status);
    const auto memory = status ? linux_platform::parseStatusMemory(*status) : std::nullopt;
    if (!memory) {
        return false;
    }
    // The peaks belong to the process, not to its identifier, so its start time is needed once.
    if (!slot->startTicks) {
        const auto text = readProcessFile(*slot, ProcFile::Stat);
        const auto stat = text ? linux_platform::parseStat(*text) : std::nullopt;
        if (!stat) {
            return false;
        }
        slot->startTicks = stat->startTicks;
    }
    const std::uint64_t privateBytes = memory->privateKb * 1024;
    const linux_platform::MemoryPeak peak =
        peaks_.update(slot->pid, *slot->startTicks, {memory->residentPeakKb * 1024, privateBytes});
    counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
    counters->WorkingSetSize = memory->residentKb * 1024;
    counters->PeakWorkingSetSize = peak.resident;
    counters->PagefileUsage = privateBytes;
    counters->PeakPagefileUsage = peak.privateBytes;
    return true;
}

bool LinuxPlatform::TerminateProcess(const ProcessHandle& h, std::uint32_t) {
    // Linux sets the exit status of a killed process itself.
    // A handle opened for the times alone holds a pidfd too, but not the right to end.
    return h && (h.state().access & PROCESS_TERMINATE) != 0 && h.state().pidFd >= 0 &&
           pidfdSignal(h.state().pidFd, SIGKILL);
}

std::uint32_t LinuxPlatform::GetCurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

}  // namespace tarnel
