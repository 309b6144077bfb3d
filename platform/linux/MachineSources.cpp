#include "platform/linux/MachineSources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {

namespace {

std::size_t index(Source s) {
    return static_cast<std::size_t>(s);
}

UniqueFd openRead(int dirFd, const char* name) {
    return UniqueFd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC));
}

// The entries of a directory below dirFd, "." and ".." left out.
std::vector<std::string> listDirectory(int dirFd, const char* name) {
    std::vector<std::string> names;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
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
    return ::fstatat(dirFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

MachineSources::MachineSources(int procRootFd, int sysRootFd)
    : proc_(procRootFd), sys_(sysRootFd) {}

bool MachineSources::enable(Source source) {
    bool& on = enabled_[index(source)];
    if (on) {
        return true;
    }
    try {
        switch (source) {
            case Source::Cpu: {
                stat_ = openRead(proc_, "stat");
                const auto text = buffer_.readAll(stat_.get());
                on = text && parseCpuLine(*text);
                break;
            }
            case Source::Paging: {
                vmstat_ = openRead(proc_, "vmstat");
                const auto text = buffer_.readAll(vmstat_.get());
                on = text && parseVmstat(*text);
                break;
            }
            case Source::Disk:
                diskstats_ = openRead(proc_, "diskstats");
                findPhysicalDisks();
                on = true;
                break;
            case Source::Clock:
                nominal_ = readNominalClock(proc_, sys_, buffer_);
                if (nominal_.fromCpufreq) {
                    findClockPolicies();
                }
                on = nominal_.mhz != 0;
                break;
            case Source::Count:
                break;
        }
    } catch (const std::bad_alloc&) {
        on = false;
    }
    return on;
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
        if (name.rfind("policy", 0) != 0) {
            continue;
        }
        Policy policy;
        policy.currentKhz = openRead(sys_, (base + name + "/scaling_cur_freq").c_str());
        if (!policy.currentKhz) {
            continue;
        }
        // A policy may govern several processors; the mean weighs each processor once.
        if (const auto cpus = buffer_.readWholeAt(sys_, (base + name + "/affected_cpus").c_str())) {
            std::string_view rest = *cpus;
            std::uint32_t count = 0;
            while (takeNumber(rest)) {
                ++count;
            }
            policy.processors = std::max<std::uint32_t>(count, 1);
        }
        policies_.push_back(std::move(policy));
    }
}

void MachineSources::read(const SourceSet& needed, MachineSample& sample) {
    sample.valid = {};
    for (std::size_t i = 0; i < needed.size(); ++i) {
        if (!needed[i] || !enabled_[i]) {
            continue;
        }
        switch (static_cast<Source>(i)) {
            case Source::Cpu:
                sample.valid[i] = readCpu(sample);
                break;
            case Source::Disk:
                sample.valid[i] = readDisks(sample);
                break;
            case Source::Paging:
                sample.valid[i] = readPaging(sample);
                break;
            case Source::Clock:
                sample.valid[i] = readClock(sample);
                break;
            case Source::Count:
                break;
        }
    }
}

bool MachineSources::readCpu(MachineSample& sample) {
    const auto text = buffer_.readAll(stat_.get());
    const auto ticks = text ? parseCpuLine(*text) : std::nullopt;
    if (ticks) {
        sample.cpu = *ticks;
    }
    return ticks.has_value();
}

bool MachineSources::readDisks(MachineSample& sample) {
    if (sample.disks.size() != diskNames_.size()) {
        try {
            sample.disks.resize(diskNames_.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    for (DiskReading& disk : sample.disks) {
        disk.seen = false;
    }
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
        if (it == diskNames_.end()) {
            continue;
        }
        DiskReading& disk = sample.disks[static_cast<std::size_t>(it - diskNames_.begin())];
        disk = DiskReading{true, fields->sectorsRead, fields->sectorsWritten, fields->ioTicksMs};
    }
    return true;
}

bool MachineSources::readPaging(MachineSample& sample) {
    const auto text = buffer_.readAll(vmstat_.get());
    const auto paging = text ? parseVmstat(*text) : std::nullopt;
    if (paging) {
        sample.paging = *paging;
    }
    return paging.has_value();
}

bool MachineSources::readClock(MachineSample& sample) {
    if (policies_.empty()) {
        return true;
    }
    double weighted = 0;
    std::uint64_t processors = 0;
    for (const Policy& policy : policies_) {
        const auto text = buffer_.readWhole(policy.currentKhz.get());
        const auto khz = text ? parseNumberFile(*text) : std::nullopt;
        if (khz) {
            weighted += static_cast<double>(*khz) * policy.processors;
            processors += policy.processors;
        }
    }
    if (processors == 0) {
        return false;
    }
    sample.currentKhz = weighted / static_cast<double>(processors);
    return true;
}

}  // namespace tarnel::linux_platform
