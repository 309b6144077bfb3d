// The processor clock: the machine sample's figure, else measured with the time-stamp counter
// over the time between refreshes; 0 on a processor without one.
#pragma once

#include <cstdint>

namespace tarnel {

class Platform;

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

}  // namespace tarnel
