/*
 * Answers PDH-style counter calls from machine readings. open creates a query with its own
 * sources, and add maps a path to a counter kind and enables that kind's source. collect reads, in
 * one pass, the sources that the query's counters need into one of two alternating samples. value
 * then derives a figure from the newest sample, or from the change between the two samples.
 * Queries and counters draw handles from one sequence but live in two maps, and closing a query
 * drops its counters. Rates and shares need two collections before they give data.
 */
#include "platform/linux/CounterQuery.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "platform/linux/Clock.h"
#include "platform/linux/MachineSources.h"

namespace tarnel::linux_platform {

namespace {

struct KindInfo {
    Source source;
    bool readsSource;   // at every collection
    bool overInterval;  // needs two collections
};

// ProcessorFrequency reads nothing when collecting, because derive answers it from the nominal
// clock. The final return is reached only by a value outside the enum.
KindInfo infoOf(CounterKind kind) {
    switch (kind) {
        case CounterKind::ProcessorTime:
        case CounterKind::PrivilegedTime:
            return {Source::Cpu, true, true};
        case CounterKind::ProcessorFrequency:
            return {Source::Clock, false, false};
        case CounterKind::ProcessorPerformance:
            return {Source::Clock, true, false};
        case CounterKind::DiskIdleTime:
        case CounterKind::DiskReadBytes:
        case CounterKind::DiskWriteBytes:
            return {Source::Disk, true, true};
        case CounterKind::PagesInput:
        case CounterKind::PagesOutput:
            return {Source::Paging, true, true};
    }
    return {Source::Count, false, false};
}

// A reading that went backwards gives 0 instead of an unsigned wrap to nearly 2^64.
std::uint64_t growth(std::uint64_t older, std::uint64_t newer) {
    return newer > older ? newer - older : 0;
}

// Caps the result at 100, and callers make sure whole is nonzero. Example: part 150 of whole 100
// gives 100.
double percentOf(std::uint64_t part, std::uint64_t whole) {
    return std::min(100.0, 100.0 * static_cast<double>(part) / static_cast<double>(whole));
}

constexpr double kSectorBytes = 512;

}  // namespace

std::uint64_t monotonicNanoseconds() {
    return nanosecondsOf(CLOCK_MONOTONIC);
}

// samples is a two-slot ring. newest indexes the latest sample and newest ^ 1 the one before it,
// and collections tells derive whether that older slot holds data yet.
struct CounterQueries::Query {
    Query(int proc, int sys) : sources(proc, sys) {}

    std::optional<double> derive(CounterKind kind) const;
    std::optional<double> deriveDisk(CounterKind kind, const MachineSample& older,
                                     const MachineSample& newer, double seconds) const;

    MachineSources sources;
    std::array<MachineSample, 2> samples;
    std::size_t newest = 0;
    int collections = 0;  // up to 2
};

std::optional<double> CounterQueries::Query::derive(CounterKind kind) const {
    // Before the first collection, not even the nominal clock is answered.
    if (collections == 0) {
        return std::nullopt;
    }
    const MachineSample& newer = samples[newest];
    const KindInfo info = infoOf(kind);
    const auto source = static_cast<std::size_t>(info.source);
    const double nominalMhz = sources.nominalClock().mhz;
    if (kind == CounterKind::ProcessorFrequency) {
        return nominalMhz;
    }
    if (kind == CounterKind::ProcessorPerformance) {
        // /proc/cpuinfo's figure is the only clock known: the processor runs at it.
        if (!sources.readsCurrentClock()) {
            return 100.0;
        }
        // Example: 1800000 kHz against a nominal 2400 MHz gives 100 × 1800000 / 2400000 = 75. The
        // figure is not capped at 100.
        return newer.valid[source] ? std::optional(100.0 * newer.currentKhz / (nominalMhz * 1000))
                                   : std::nullopt;
    }
    if (collections < 2) {
        return std::nullopt;
    }
    const MachineSample& older = samples[newest ^ 1];
    // A clock that did not advance would otherwise divide by zero seconds.
    if (!older.valid[source] || !newer.valid[source] || newer.atNs <= older.atNs) {
        return std::nullopt;
    }
    const double seconds = static_cast<double>(newer.atNs - older.atNs) / 1e9;
    switch (kind) {
        case CounterKind::ProcessorTime:
        case CounterKind::PrivilegedTime: {
            const std::uint64_t all = growth(older.cpu.all, newer.cpu.all);
            if (all == 0) {
                return std::nullopt;
            }
            // Example: all grew by 400 and busy by 100, which gives 25 percent.
            return kind == CounterKind::ProcessorTime
                       ? percentOf(growth(older.cpu.busy, newer.cpu.busy), all)
                       : percentOf(growth(older.cpu.privileged, newer.cpu.privileged), all);
        }
        case CounterKind::PagesInput:
            // Example: 300 major faults over 2 seconds gives 150 pages per second.
            return static_cast<double>(growth(older.paging.majorFaults, newer.paging.majorFaults)) /
                   seconds;
        case CounterKind::PagesOutput:
            return static_cast<double>(
                       growth(older.paging.pagesSwappedOut, newer.paging.pagesSwappedOut)) /
                   seconds;
        default:
            return deriveDisk(kind, older, newer, seconds);
    }
}

std::optional<double> CounterQueries::Query::deriveDisk(CounterKind kind,
                                                        const MachineSample& older,
                                                        const MachineSample& newer,
                                                        double seconds) const {
    std::uint64_t disks = 0;
    std::uint64_t busyMs = 0;
    std::uint64_t readSectors = 0;
    std::uint64_t writtenSectors = 0;
    // Disks are paired by their index. Only those seen in both samples count, and extra entries in
    // the longer list are ignored.
    const std::size_t count = std::min(older.disks.size(), newer.disks.size());
    for (std::size_t i = 0; i < count; ++i) {
        const DiskReading& a = older.disks[i];
        const DiskReading& b = newer.disks[i];
        if (!a.seen || !b.seen) {
            continue;
        }
        ++disks;
        // Many kernels print io_ticks as a 32-bit count of milliseconds, which wraps.
        busyMs += static_cast<std::uint32_t>(b.ioTicksMs - a.ioTicksMs);
        readSectors += growth(a.sectorsRead, b.sectorsRead);
        writtenSectors += growth(a.sectorsWritten, b.sectorsWritten);
    }
    switch (kind) {
        case CounterKind::DiskIdleTime: {
            if (disks == 0) {
                // With no disk to average over, the machine counts as wholly idle.
                return 100.0;
            }
            // Example: two disks with 1000 busy ms in total over 1 second give 1000 / 2 / 1000 ×
            // 100 = 50, so the disks were idle 50 percent.
            const double busyShare =
                static_cast<double>(busyMs) / static_cast<double>(disks) / (seconds * 1000) * 100;
            return 100.0 - std::clamp(busyShare, 0.0, 100.0);
        }
        case CounterKind::DiskReadBytes:
            // Example: 2000 sectors read over 2 seconds gives 2000 × 512 / 2 = 512000 bytes per
            // second.
            return static_cast<double>(readSectors) * kSectorBytes / seconds;
        default:
            return static_cast<double>(writtenSectors) * kSectorBytes / seconds;
    }
}

CounterQueries::CounterQueries(int procRootFd, int sysRootFd, NanosecondClock clock)
    : proc_(procRootFd), sys_(sysRootFd), clock_(clock) {}

CounterQueries::~CounterQueries() = default;

PDH_STATUS CounterQueries::open(PDH_HQUERY* query) {
    if (query == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    try {
        // The handle comes from the same counter that numbers counter handles, and it is used up
        // even when the allocation below fails.
        const PDH_HQUERY handle = nextHandle_++;
        // On a failed allocation *query stays untouched.
        queries_.emplace(handle, std::make_unique<Query>(proc_, sys_));
        *query = handle;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return PDH_INVALID_HANDLE;
    }
}

PDH_STATUS CounterQueries::add(PDH_HQUERY query, const char* path, std::string_view machine,
                               PDH_HCOUNTER* counter) {
    const auto it = queries_.find(query);
    if (it == queries_.end() || counter == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    // Handles are checked first, so a bad query or out pointer is reported before a missing path.
    if (path == nullptr) {
        return PDH_CSTATUS_NO_COUNTER;
    }
    const CounterPathMatch match = matchCounterPath(path, machine);
    if (match.status != ERROR_SUCCESS) {
        return match.status;
    }
    // The kind is refused when the query's sources cannot serve it.
    if (!it->second->sources.enable(infoOf(match.kind).source)) {
        return PDH_CSTATUS_NO_COUNTER;
    }
    try {
        const PDH_HCOUNTER handle = nextHandle_++;
        counters_.emplace(handle, Counter{query, match.kind});
        *counter = handle;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return PDH_CSTATUS_NO_COUNTER;
    }
}

PDH_STATUS CounterQueries::collect(PDH_HQUERY query) {
    const auto it = queries_.find(query);
    if (it == queries_.end()) {
        return PDH_INVALID_HANDLE;
    }
    SourceSet needed{};
    bool any = false;
    // All queries share one counter map, so it is scanned whole. A source is read when any counter
    // of this query needs it at every collection.
    for (const auto& [handle, c] : counters_) {
        if (c.query == query) {
            any = true;
            const KindInfo info = infoOf(c.kind);
            needed[static_cast<std::size_t>(info.source)] |= info.readsSource;
        }
    }
    // A query without counters is not sampled, so its collection count does not change.
    if (!any) {
        return PDH_NO_DATA;
    }
    Query& q = *it->second;
    // The first collection fills slot 0, and each later one overwrites the older slot. Example:
    // with newest at 0 it writes slot 1, and the next collection writes slot 0.
    const std::size_t next = q.collections == 0 ? 0 : q.newest ^ 1;
    MachineSample& sample = q.samples[next];
    // The time is taken from the clock given at construction, before the sources are read.
    sample.atNs = clock_();
    q.sources.read(needed, sample);
    q.newest = next;
    q.collections = std::min(q.collections + 1, 2);
    return ERROR_SUCCESS;
}

PDH_STATUS CounterQueries::value(PDH_HCOUNTER counter, double* value) const {
    const auto c = counters_.find(counter);
    if (c == counters_.end() || value == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    const auto q = queries_.find(c->second.query);
    if (q == queries_.end()) {
        return PDH_INVALID_HANDLE;
    }
    // The value is derived anew on every call. PDH_INVALID_DATA covers both too few collections
    // and a source missing from either sample.
    const auto derived = q->second->derive(c->second.kind);
    if (!derived) {
        return PDH_INVALID_DATA;
    }
    *value = *derived;
    return ERROR_SUCCESS;
}

PDH_STATUS CounterQueries::remove(PDH_HCOUNTER counter) {
    // The query's sources stay enabled after their counter is removed.
    return counters_.erase(counter) == 1 ? ERROR_SUCCESS : PDH_INVALID_HANDLE;
}

PDH_STATUS CounterQueries::close(PDH_HQUERY query) {
    if (queries_.erase(query) != 1) {
        return PDH_INVALID_HANDLE;
    }
    // The query's counters go with it, so their handles then fail as invalid.
    std::erase_if(counters_, [query](const auto& entry) { return entry.second.query == query; });
    return ERROR_SUCCESS;
}

}  // namespace tarnel::linux_platform
