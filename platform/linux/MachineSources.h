// The machine-wide files behind one machine sample, found at the first reading, kept open and
// read once per sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MachineSample.h"
#include "platform/linux/CpuClock.h"
#include "platform/linux/ReadBuffer.h"
#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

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
