// The process half of the Linux platform: the process list, references and the figures of one
// process from /proc.
#include "platform/linux/LinuxPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/linux/Clock.h"
#include "platform/linux/ProcessText.h"

namespace tarnel {

using linux_platform::UniqueFd;

namespace {

// What the exe link of a process tells: its executable's path, and what its absence tells.
enum class ExeLink {
    Module,    // readable: the process and its executable's path
    NoModule,  // readable process without an address space: a kernel thread or a zombie
    Refused,   // not ours to read under the kernel's ptrace-read rule
    Gone,
};

struct ExeReading {
    ExeLink state = ExeLink::Gone;
    std::string_view path;  // within the caller's buffer, when state is Module
};

// Reads the exe link of the process whose /proc directory dirFd is, into buffer.
ExeReading readExeLink(int dirFd, std::span<char> buffer);

ExeReading readExeLink(int dirFd, std::span<char> buffer) {
    const ssize_t n = ::readlinkat(dirFd, "exe", buffer.data(), buffer.size());
    if (n >= 0) {
        return {ExeLink::Module, std::string_view(buffer.data(), static_cast<std::size_t>(n))};
    }
    if (errno == EACCES || errno == EPERM) {
        return {ExeLink::Refused, {}};
    }
    // A process without an address space has no exe link but still has its other files; a gone
    // process has none.
    struct stat st {};
    if (errno == ENOENT && ::fstatat(dirFd, "stat", &st, 0) == 0) {
        return {ExeLink::NoModule, {}};
    }
    return {ExeLink::Gone, {}};
}

constexpr std::uint64_t kNsPerSecond = 1000000000;

std::uint64_t ticksToNs(std::uint64_t ticks, std::uint64_t ticksPerSecond) {
    return ticks / ticksPerSecond * kNsPerSecond +
           ticks % ticksPerSecond * kNsPerSecond / ticksPerSecond;
}

int pidfdOpen(std::uint32_t pid) {
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
        errno = ESRCH;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U));
}

bool pidfdSignal(int pidFd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0U) == 0;
}

// Why an open that found the process failed: only a refusal tells its start time.
ProcessOpening refusal(ProcessOpening& opening, int error, std::int64_t startTime) {
    if (error == EACCES || error == EPERM) {
        opening.refusal = OpenRefusal::AccessDenied;
        opening.startTime = startTime;
    }
    return std::move(opening);
}

// The process identifier a /proc entry's name gives, or nullopt for other entries.
std::optional<std::uint32_t> pidOfEntry(const char* name) {
    const char* end = name + std::strlen(name);
    std::uint32_t pid = 0;
    const auto [last, ec] = std::from_chars(name, end, pid);
    return ec == std::errc() && last == end && name[0] != '\0' ? std::optional(pid) : std::nullopt;
}

void closeIfOpen(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

}  // namespace

LinuxPlatform::LinuxPlatform(const std::string& procRoot, const std::string& sysRoot)
    : procRoot_(::open(procRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      sysRoot_(::open(sysRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      machine_(procRoot_.get(), sysRoot_.get()) {
    const long tck = ::sysconf(_SC_CLK_TCK);
    ticksPerSecond_ = tck > 0 ? static_cast<std::uint64_t>(tck) : 100;
    // Start times count clock ticks from boot, on the clock that goes on during suspend.
    bootNs_ = linux_platform::nanosecondsOf(CLOCK_REALTIME) -
              linux_platform::nanosecondsOf(CLOCK_BOOTTIME);
}

LinuxPlatform::~LinuxPlatform() = default;

bool LinuxPlatform::processIds(std::vector<std::uint32_t>& ids) {
    ids.clear();
    const UniqueFd dir(::openat(procRoot_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        return false;
    }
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
            if (pid && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)) {
                ids.push_back(*pid);
            }
        }
    }
    std::sort(ids.begin(), ids.end());
    // Forget what was kept for processes that have ended.
    peaks_.retainOnly(ids);
    return true;
}

ProcessOpening LinuxPlatform::openProcess(std::uint32_t pid, ProcessUse use) {
    ProcessOpening opening;
    opening.refusal = OpenRefusal::NotFound;
    // The pidfd pins the process; the /proc directory opened after it is that process's as long
    // as the process has not ended once the directory is open.
    UniqueFd pidFd(pidfdOpen(pid));
    if (!pidFd) {
        return opening;
    }
    char name[16];
    *std::to_chars(name, name + sizeof(name) - 1, pid).ptr = '\0';
    UniqueFd dir(::openat(procRoot_.get(), name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    UniqueFd stat(dir ? ::openat(dir.get(), "stat", O_RDONLY | O_CLOEXEC) : -1);
    const auto text = stat ? buffer_.readWhole(stat.get()) : std::nullopt;
    const auto fields = text ? linux_platform::parseStat(*text) : std::nullopt;
    if (!fields || hasEnded(pidFd.get())) {
        return opening;
    }
    ProcessRef::State state;
    state.pid = pid;
    state.use = use;
    state.startTicks = fields->startTicks;
    state.startTime = startTimeOf(fields->startTicks);
    // The kernel lets only the owner of a dumpable process open its io and status for reading,
    // the rule it applies to reading the executable's link too.
    UniqueFd io;
    UniqueFd status;
    if (use == ProcessUse::Read) {
        io.reset(::openat(dir.get(), "io", O_RDONLY | O_CLOEXEC));
        if (!io) {
            return refusal(opening, errno, state.startTime);
        }
        status.reset(::openat(dir.get(), "status", O_RDONLY | O_CLOEXEC));
    } else if (!pidfdSignal(pidFd.get(), 0)) {
        // Signal 0 asks whether we may signal the process without sending anything.
        return refusal(opening, errno, state.startTime);
    }
    state.pidFd = pidFd.release();
    state.dirFd = dir.release();
    state.statFd = stat.release();
    state.statusFd = status.release();
    state.ioFd = io.release();
    opening.process = ProcessRef(this, state);
    opening.refusal = OpenRefusal::None;
    opening.startTime = state.startTime;
    return opening;
}

void LinuxPlatform::closeProcess(const ProcessRef::State& state) {
    for (const int fd : {state.pidFd, state.dirFd, state.statFd, state.statusFd, state.ioFd}) {
        closeIfOpen(fd);
    }
}

std::optional<std::string_view> LinuxPlatform::executablePath(const ProcessRef& process,
                                                              std::span<char> path) {
    if (!process.reads() || path.empty()) {
        return std::nullopt;
    }
    const auto reading = readExeLink(process.state().dirFd, path.first(path.size() - 1));
    if (reading.state != ExeLink::Module) {
        return std::nullopt;
    }
    path[reading.path.size()] = '\0';
    return reading.path;
}

ProcessSampleParts LinuxPlatform::sampleProcess(const ProcessRef& process, ProcessFigures& figures,
                                                std::span<char> exePath) {
    ProcessSampleParts parts;
    if (!process.reads()) {
        return parts;
    }
    // An ended process not yet reaped still has its files, but no executable: its figures are
    // no longer its own.
    parts.exePath = executablePath(process, exePath);
    if (!parts.exePath) {
        return parts;
    }
    const ProcessRef::State& state = process.state();
    // Reads through descriptors of a process that has ended fail: no later process answers.
    if (const auto text = buffer_.readWhole(state.statFd)) {
        if (const auto stat = linux_platform::parseStat(*text)) {
            readTimes(*stat, figures);
            parts.times = true;
        }
    }
    if (const auto text = buffer_.readWhole(state.statusFd)) {
        if (const auto memory = linux_platform::parseStatusMemory(*text)) {
            // The peaks belong to the process, not to its identifier.
            const std::uint64_t privateBytes = memory->privateKb * 1024;
            const linux_platform::MemoryPeak peak = peaks_.update(
                state.pid, state.startTicks, {memory->residentPeakKb * 1024, privateBytes});
            figures.resident = memory->residentKb * 1024;
            figures.residentPeak = peak.resident;
            figures.privateBytes = privateBytes;
            figures.privatePeak = peak.privateBytes;
            parts.memory = true;
        }
    }
    if (const auto text = buffer_.readWhole(state.ioFd)) {
        if (const auto io = linux_platform::parseIo(*text)) {
            figures.readBytes = io->readBytes;
            figures.writeBytes = io->writeBytes;
            parts.io = true;
        }
    }
    return parts;
}

std::optional<ProcessLineage> LinuxPlatform::processLineage(std::uint32_t pid) {
    char name[24];
    std::memcpy(std::to_chars(name, name + 16, pid).ptr, "/stat", sizeof("/stat"));
    const auto text = buffer_.readWholeAt(procRoot_.get(), name);
    const auto stat = text ? linux_platform::parseStat(*text) : std::nullopt;
    if (!stat) {
        return std::nullopt;
    }
    return ProcessLineage{stat->parentPid, startTimeOf(stat->startTicks), stat->state == 'Z'};
}

MemberSampleParts LinuxPlatform::sampleMember(std::uint32_t pid, std::int64_t startTime,
                                              ProcessFigures& figures) {
    MemberSampleParts parts;
    char name[16];
    *std::to_chars(name, name + sizeof(name) - 1, pid).ptr = '\0';
    // Files opened through this directory are its process's, or none once it is reaped: the
    // start time read through it settles which process that is.
    const UniqueFd dir(::openat(procRoot_.get(), name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto text = dir ? buffer_.readWholeAt(dir.get(), "stat") : std::nullopt;
    const auto stat = text ? linux_platform::parseStat(*text) : std::nullopt;
    if (!stat || startTimeOf(stat->startTicks) != startTime) {
        return parts;
    }
    parts.lineage = ProcessLineage{stat->parentPid, startTime, stat->state == 'Z'};
    readTimes(*stat, figures);
    parts.times = true;
    if (const auto status = buffer_.readWholeAt(dir.get(), "status")) {
        if (const auto memory = linux_platform::parseStatusMemory(*status)) {
            figures.resident = memory->residentKb * 1024;
            figures.privateBytes = memory->privateKb * 1024;
            parts.memory = true;
        }
    }
    if (const auto io = buffer_.readWholeAt(dir.get(), "io")) {
        if (const auto fields = linux_platform::parseIo(*io)) {
            figures.readBytes = fields->readBytes;
            figures.writeBytes = fields->writeBytes;
            parts.io = true;
        }
    }
    return parts;
}

bool LinuxPlatform::endProcess(const ProcessRef& process) {
    // A reference for reading holds a pidfd too, but not the leave to signal.
    return process && !process.reads() && pidfdSignal(process.state().pidFd, SIGKILL);
}

std::uint32_t LinuxPlatform::ownProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

std::int64_t LinuxPlatform::startTimeOf(std::uint64_t startTicks) const {
    return static_cast<std::int64_t>(bootNs_ + ticksToNs(startTicks, ticksPerSecond_));
}

void LinuxPlatform::readTimes(const linux_platform::StatFields& stat,
                              ProcessFigures& figures) const {
    figures.kernelNs = ticksToNs(stat.kernelTicks, ticksPerSecond_);
    figures.userNs = ticksToNs(stat.userTicks, ticksPerSecond_);
    figures.childKernelNs = ticksToNs(stat.childKernelTicks, ticksPerSecond_);
    figures.childUserNs = ticksToNs(stat.childUserTicks, ticksPerSecond_);
}

bool LinuxPlatform::hasEnded(int pidFd) {
    pollfd fd{pidFd, POLLIN, 0};
    return ::poll(&fd, 1, 0) != 0;
}

}  // namespace tarnel
