// The state behind the once-a-second machine refresh: the latest two machine samples, the
// processor clock and the figures of the latest refresh. Its owner shows them; the watch copies
// the snapshot into every record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/system/MachineFigures.h"
#include "platform/MachineSample.h"

namespace tarnel {

class Platform;

// The processor clock: the machine sample's figure, else measured with the time-stamp counter
// over the time between refreshes; 0 on a processor without one.
struct ClockState {
    std::uint64_t lastRefreshMs = 0;
    bool refreshed = false;
    bool hasTsc = false;
    bool firstMeasurement = true;
    std::uint64_t tscReference = 0;
    double lastMhz = 0;  // kept for a measurement without elapsed time
};

// Lives as long as its monitor; never reset, so the first wait happens once.
class ProcessorClock {
  public:
    explicit ProcessorClock(Platform& platform) : platform_(platform) {}

    // Called once a second, after the figures are derived; gives GHz.
    double refreshClock(double sampleClockGhz);
    // MHz over the elapsed milliseconds. The first measurement sleeps in 100 ms steps until
    // elapsedMs have passed; elapsedMs <= 0 gives the previous measurement.
    double measureClockMhz(std::int64_t elapsedMs);

    const ClockState& state() const { return state_; }

  private:
    Platform& platform_;
    ClockState state_;
};

class MachineMonitor {
  public:
    // Takes the first sample, so that the first refresh has an interval to measure.
    explicit MachineMonitor(Platform& platform);
    MachineMonitor(const MachineMonitor&) = delete;
    MachineMonitor& operator=(const MachineMonitor&) = delete;

    // Takes a sample and derives the figures since the one before, then the processor clock.
    void refresh();

    const PerfSnapshot& snapshot() const { return snapshot_; }
    double clockGhz() const { return clockGhz_; }
    // As read by the latest refresh, or by the first sample before the first refresh.
    const MemoryFigures& memory() const { return memory_; }

  private:
    Platform& platform_;
    std::array<MachineSample, 2> samples_;
    std::size_t newest_ = 0;
    ProcessorClock clock_;
    PerfSnapshot snapshot_;
    double clockGhz_ = 0;
    MemoryFigures memory_;
};

}  // namespace tarnel
