// The machine's performance-counter query: opened once, collected once a second into the
// PerfSnapshot, closed at the end. Failures are never reported; the figures stay as they were.
#pragma once

#include <array>
#include <cstdint>

#include "engine/system/OsGeneration.h"
#include "engine/system/PerfSnapshot.h"
#include "platform/Records.h"

namespace tarnel {

class Platform;

struct CounterSlot {
    char path[256] = {};
    bool added = false;
    PDH_HCOUNTER counter = 0;
    double value = 0;  // the last value read; a failed read keeps it
};

class PerfCounterSet {
  public:
    static constexpr std::int32_t kSlots = 13;

    explicit PerfCounterSet(Platform& platform) : platform_(platform) {}
    PerfCounterSet(const PerfCounterSet&) = delete;
    PerfCounterSet& operator=(const PerfCounterSet&) = delete;
    ~PerfCounterSet() { closeCounterSet(); }

    // Once, with no query open yet.
    void openCounterSet(OsGeneration generation);
    // Sets every snapshot field but the two memory figures; a failed collection derives the
    // previous values again.
    void collectCounters(PerfSnapshot& snapshot);
    void closeCounterSet();

    PDH_HQUERY query() const { return query_; }
    std::int32_t slotCount() const { return slotCount_; }
    const std::array<CounterSlot, kSlots>& slots() const { return slots_; }

  private:
    void derive(PerfSnapshot& snapshot) const;

    Platform& platform_;
    OsGeneration generation_ = 0;
    PDH_HQUERY query_ = 0;
    std::int32_t slotCount_ = 0;
    std::array<CounterSlot, kSlots> slots_;
};

}  // namespace tarnel
