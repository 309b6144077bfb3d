// The machine-wide files behind the performance counters, kept open and read once per collection,
// only those that the added counters need.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/CpuClock.h"
#include "platform/linux/MachineText.h"
#include "platform/linux/ReadBuffer.h"
#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

enum class Source : std::size_t {
    Cpu,     // /proc/stat
    Disk,    // /proc/diskstats of the physical disks
    Paging,  // /proc/vmstat
    Clock,   // cpufreq's current frequencies
    Count
};
using SourceSet = std::array<bool, static_cast<std::size_t>(Source::Count)>;

struct DiskReading {
    bool seen = false;
    std::uint64_t sectorsRead = 0;
    std::uint64_t sectorsWritten = 0;
    std::uint64_t ioTicksMs = 0;
};

struct MachineSample {
    std::uint64_t atNs = 0;
    SourceSet valid{};
    CpuTicks cpu;
    std::vector<DiskReading> disks;  // one per physical disk, in the sources' order
    PagingFields paging;
    double currentKhz = 0;  // mean over the processors
};

class MachineSources {
  public:
    MachineSources(int procRootFd, int sysRootFd);

    // Prepares a source; false when this machine does not have it. The disk source is always
    // there, with no disks on a machine without one.
    bool enable(Source source);
    // Reads the sources of needed (each enabled) into sample.
    void read(const SourceSet& needed, MachineSample& sample);

    const NominalClock& nominalClock() const { return nominal_; }
    // Whether current frequencies are read; without them the clock runs at its nominal rate.
    bool readsCurrentClock() const { return !policies_.empty(); }

  private:
    struct Policy {
        UniqueFd currentKhz;
        std::uint32_t processors = 1;
    };

    void findPhysicalDisks();
    void findClockPolicies();
    bool readCpu(MachineSample& sample);
    bool readDisks(MachineSample& sample);
    bool readPaging(MachineSample& sample);
    bool readClock(MachineSample& sample);

    int proc_;
    int sys_;
    SourceSet enabled_{};
    UniqueFd stat_;
    UniqueFd diskstats_;
    UniqueFd vmstat_;
    std::vector<std::string> diskNames_;  // as /proc/diskstats names them
    std::vector<Policy> policies_;
    NominalClock nominal_;
    ReadBuffer buffer_;
};

}  // namespace tarnel::linux_platform
