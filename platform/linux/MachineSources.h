// The machine-wide files behind one machine sample, found at the first reading, kept open and
// read once per sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MachineSample.h"
#include "platform/linux/ReadBuffer.h"
#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

// Processor 0's nominal clock, against which the machine sample's current frequency is read.
struct NominalClock {
    std::uint32_t mhz = 0;     // 0: not known
    bool fromCpufreq = false;  // else from /proc/cpuinfo, whose figure cannot be compared with
                               // cpufreq's current frequencies
};

// cpufreq's base frequency, else its maximum frequency, else /proc/cpuinfo's "cpu MHz".
NominalClock readNominalClock(int procRootFd, int sysRootFd, ReadBuffer& buffer);

class MachineSources {
  public:
    // The roots are borrowed.
    MachineSources(int procRootFd, int sysRootFd);

    // Everything but the time it was taken.
    void read(MachineSample& sample);

  private:
    struct Policy {
        UniqueFd currentKhz;
        std::uint32_t processors = 1;
    };

    void open();
    void findPhysicalDisks();
    void findClockPolicies();
    bool readDisks(std::vector<DiskCounters>& disks);
    std::optional<double> readCurrentKhz();

    int proc_;
    int sys_;
    bool opened_ = false;
    UniqueFd stat_;
    UniqueFd diskstats_;
    UniqueFd meminfo_;
    UniqueFd vmstat_;
    std::vector<std::string> diskNames_;  // as /proc/diskstats names them
    std::vector<Policy> policies_;
    NominalClock nominal_;
    ReadBuffer buffer_;
};

}  // namespace tarnel::linux_platform
