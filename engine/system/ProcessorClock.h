// The processor clock: the counters' figure on newer systems, else measured with the time-stamp
// counter over the time between refreshes, else the registry's nominal figure.
#pragma once

#include <cstdint>

#include "engine/system/OsGeneration.h"

namespace tarnel {

class Platform;

struct ClockState {
    std::uint32_t lastRefreshMs = 0;
    bool refreshed = false;  // the tick count itself may be 0 at a refresh
    bool hasTsc = false;
    bool firstMeasurement = true;
    std::uint64_t tscReference = 0;
    std::int32_t registryMhz = 0;
    double lastMhz = 0;  // kept for a measurement without elapsed time
};

// Lives as long as the program; never reset, so the first wait or registry read happens once.
class ProcessorClock {
  public:
    explicit ProcessorClock(Platform& platform) : platform_(platform) {}

    // Called once a second, after the counters' collection; gives GHz.
    double refreshClock(double counterClockGhz, OsGeneration generation);
    // MHz over the elapsed milliseconds. The first time-stamp measurement sleeps in 100 ms steps
    // until elapsedMs have passed; elapsedMs <= 0 gives the previous measurement.
    double measureClockMhz(std::int32_t elapsedMs);

    const ClockState& state() const { return state_; }

  private:
    void readRegistryMhz();

    Platform& platform_;
    ClockState state_;
};

}  // namespace tarnel
