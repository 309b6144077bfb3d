/*
 * Gathers one machine sample from procfs and sysfs. The first read opens /proc/stat, diskstats,
 * meminfo and vmstat, picks the physical disks and the cpufreq policies, and reads the nominal
 * clock. Every later read rereads those same open descriptors and hands the text to the
 * MachineText parsers. The disk and policy lists are fixed at that first read. Running out of
 * memory while finding them leaves both lists empty, so samples then carry no disks and no current
 * clock.
 */
#include "platform/linux/MachineSources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/linux/MachineText.h"
#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {

namespace {

UniqueFd openRead(int dirFd, const char* name) {
    // Opening relative to a root descriptor lets tests' own roots stand in for /proc and /sys; a
    // failed open leaves a negative descriptor in the UniqueFd.
    return UniqueFd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC));
}

// The entries of a directory below dirFd, "." and ".." left out.
std::vector<std::string> listDirectory(int dirFd, const char* name) {
    std::vector<std::string> names;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return names;
    }
    // On success fdopendir takes over fd, so closedir closes it; only on failure must fd be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    // A null entry ends the listing, on error as well as at the end, and the names read so far are
    // returned.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view n = entry->d_name;
        if (n != "." && n != "..") {
            names.emplace_back(n);
        }
    }
    ::closedir(dir);
    return names;
}

bool exists(int dirFd, const std::string& path) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW examines the entry itself, so a "device" link counts as present whether
    // or not its target can be reached.
    return ::fstatat(dirFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

MachineSources::MachineSources(int procRootFd, int sysRootFd)
    : proc_(procRootFd), sys_(sysRootFd) {}

void MachineSources::open() {
    // Set before anything is opened, so a failed first open is never retried; a file that failed
    // to open stays unread in every sample.
    opened_ = true;
    stat_ = openRead(proc_, "stat");
    diskstats_ = openRead(proc_, "diskstats");
    meminfo_ = openRead(proc_, "meminfo");
    vmstat_ = openRead(proc_, "vmstat");
    try {
        findPhysicalDisks();
        // Disks are found before the nominal clock is read, so a bad_alloc while finding them also
        // leaves nominal_ at 0, not known.
        nominal_ = readNominalClock(proc_, sys_, buffer_);
        if (nominal_.fromCpufreq) {
            findClockPolicies();
        }
    } catch (const std::bad_alloc&) {
        diskNames_.clear();
        policies_.clear();
    }
}

void MachineSources::findPhysicalDisks() {
    // A physical disk has a device behind it and is not a partition; loop, zram, device-mapper and
    // md devices have no device link. The disk set is fixed here: disks added later are not seen.
    diskNames_.clear();
    for (std::string& name : listDirectory(sys_, "block")) {
        const std::string dir = "block/" + name;
        if (!exists(sys_, dir + "/device") || exists(sys_, dir + "/partition")) {
            continue;
        }
        // sysfs writes the '/' of a device name such as cciss/c0d0 as '!'.
        std::replace(name.begin(), name.end(), '!', '/');
        diskNames_.push_back(std::move(name));
    }
}

void MachineSources::findClockPolicies() {
    policies_.clear();
    const std::string base = "devices/system/cpu/cpufreq/";
    for (const std::string& name : listDirectory(sys_, base.c_str())) {
        // A starts-with test: only the "policyN" entries are kept.
        if (name.rfind("policy", 0) != 0) {
            continue;
        }
        Policy policy;
        policy.currentKhz = openRead(sys_, (base + name + "/scaling_cur_freq").c_str());
        // A policy whose current frequency cannot be opened is left out, so it never weighs in the
        // mean.
        if (!policy.currentKhz) {
            continue;
        }
        // A policy may govern several processors; the mean weighs each processor once.
        if (const auto cpus = buffer_.readWholeAt(sys_, (base + name + "/affected_cpus").c_str())) {
            std::string_view rest = *cpus;
            std::uint32_t count = 0;
            // Counts the processor numbers listed, e.g. "0 1 2 3" gives 4; an empty list still
            // weighs 1, and an unreadable file leaves the default 1.
            while (takeNumber(rest)) {
                ++count;
            }
            policy.processors = std::max<std::uint32_t>(count, 1);
        }
        policies_.push_back(std::move(policy));
    }
}

void MachineSources::read(MachineSample& sample) {
    if (!opened_) {
        open();
    }
    auto text = buffer_.readAll(stat_.get());
    sample.cpu = text ? parseCpuLine(*text) : std::nullopt;
    text = buffer_.readWhole(meminfo_.get());
    sample.memory = text ? parseMeminfo(*text) : std::nullopt;
    text = buffer_.readAll(vmstat_.get());
    sample.paging = text ? parseVmstat(*text) : std::nullopt;
    // The vector is reused across samples to keep its storage, and dropped only when this sample's
    // disks cannot be read.
    if (!sample.disks) {
        sample.disks.emplace();
    }
    if (!readDisks(*sample.disks)) {
        sample.disks.reset();
    }
    sample.nominalMhz = nominal_.mhz;
    // Policies exist only when the nominal clock came from cpufreq, so a current frequency is only
    // offered where it can be compared with nominal.
    sample.tracksCurrentClock = !policies_.empty();
    sample.currentKhz = readCurrentKhz();
}

bool MachineSources::readDisks(std::vector<DiskCounters>& disks) {
    try {
        // Every slot is reset first, so a disk missing from this diskstats text reports default
        // counters rather than last sample's.
        disks.assign(diskNames_.size(), DiskCounters{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // With no disks there is nothing to match, so diskstats is not read at all.
    if (diskNames_.empty()) {
        return true;
    }
    auto text = buffer_.readAll(diskstats_.get());
    if (!text) {
        return false;
    }
    while (const auto line = takeLine(*text)) {
        const auto fields = parseDiskstatsLine(*line);
        if (!fields) {
            continue;
        }
        const auto it = std::find(diskNames_.begin(), diskNames_.end(), fields->name);
        if (it != diskNames_.end()) {
            // The slot index is the disk's position in diskNames_, so the sample's disks keep the
            // order fixed at the first read.
            disks[static_cast<std::size_t>(it - diskNames_.begin())] =
                DiskCounters{true, fields->sectorsRead, fields->sectorsWritten, fields->ioTicksMs};
        }
    }
    return true;
}

std::optional<double> MachineSources::readCurrentKhz() {
    double weighted = 0;
    std::uint64_t processors = 0;
    for (const Policy& policy : policies_) {
        const auto text = buffer_.readWhole(policy.currentKhz.get());
        const auto khz = text ? parseNumberFile(*text) : std::nullopt;
        if (khz) {
            // Example: a two-processor policy at 2000000 kHz and a one-processor policy at 800000
            // kHz give (4000000 + 800000) / 3 = 1600000 kHz.
            weighted += static_cast<double>(*khz) * policy.processors;
            processors += policy.processors;
        }
    }
    if (processors == 0) {
        return std::nullopt;
    }
    return weighted / static_cast<double>(processors);
}

NominalClock readNominalClock(int procRootFd, int sysRootFd, ReadBuffer& buffer) {
    for (const char* name : {"devices/system/cpu/cpu0/cpufreq/base_frequency",
                             "devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"}) {
        const auto text = buffer.readWholeAt(sysRootFd, name);
        const auto khz = text ? parseNumberFile(*text) : std::nullopt;
        // The bounds keep the rounded MHz within 1 and the uint32 range; adding 500 rounds to
        // nearest, e.g. 2401500 kHz gives 2402 MHz.
        if (khz && *khz >= 1000 && *khz < (std::uint64_t{1} << 32) * 1000) {
            return {static_cast<std::uint32_t>((*khz + 500) / 1000), true};
        }
    }
    // The cpuinfo figure is marked as not from cpufreq, so open() then finds no policies; no
    // figure at all gives 0.
    const auto text = buffer.readToEndAt(procRootFd, "cpuinfo");
    const auto mhz = text ? parseCpuinfoMhz(*text) : std::nullopt;
    return {mhz.value_or(0), false};
}

}  // namespace tarnel::linux_platform
