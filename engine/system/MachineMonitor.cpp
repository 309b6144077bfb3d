/*
 * Runs the once-a-second machine refresh and the processor clock behind it. MachineMonitor
 * alternates between two sample slots, so each refresh compares a fresh sample with the one before
 * it. ProcessorClock then passes on the clock figure the sample gave, or measures one with the
 * time-stamp counter when that figure is 0.
 */
#include "engine/system/MachineMonitor.h"

#include <algorithm>

#include "platform/Platform.h"

namespace tarnel {

MachineMonitor::MachineMonitor(Platform& platform) : platform_(platform), clock_(platform) {
    platform_.sampleMachine(samples_[newest_]);
    memory_ = memoryFiguresOf(samples_[newest_]);
}

void MachineMonitor::refresh() {
    const MachineSample& older = samples_[newest_];
    // Flipping newest_ targets the other slot, so older still refers to the previous sample while
    // the new one is written.
    newest_ ^= 1;
    MachineSample& newer = samples_[newest_];
    platform_.sampleMachine(newer);
    deriveIntervalFigures(older, newer, snapshot_);
    memory_ = memoryFiguresOf(newer);
    // The memory figures are copied here because deriveIntervalFigures leaves them alone.
    snapshot_.physMemUsedMb = memory_.physMemUsedMb;
    snapshot_.pageFileUsedMb = memory_.pageFileUsedMb;
    // This runs last, because refreshClock reads the counterClockGhz that the derivation just set.
    clockGhz_ = clock_.refreshClock(snapshot_.counterClockGhz);
}

double ProcessorClock::refreshClock(double sampleClockGhz) {
    if (!state_.refreshed) {
        // The first measurement is given half a second.
        state_.lastRefreshMs = platform_.monotonicMs() - 500;
        state_.refreshed = true;
    }
    const std::uint64_t now = platform_.monotonicMs();
    double ghz = sampleClockGhz;
    if (sampleClockGhz == 0) {
        // The elapsed time since the last refresh is about 500 ms on the first call and about a
        // second afterwards.
        ghz = measureClockMhz(static_cast<std::int64_t>(now - state_.lastRefreshMs)) / 1000.0;
    }
    state_.lastRefreshMs = now;
    return ghz;
}

double ProcessorClock::measureClockMhz(std::int64_t elapsedMs) {
    if (state_.firstMeasurement) {
        state_.firstMeasurement = false;
        // On the first call the reference is taken and then a sleep lasts until elapsedMs have
        // passed, so the first figure spans real time instead of none.
        const std::uint64_t t0 = platform_.monotonicMs();
        const auto reference = platform_.timeStampCounter();
        state_.hasTsc = reference.has_value();
        if (!state_.hasTsc) {
            return 0;
        }
        state_.tscReference = *reference;
        while (static_cast<std::int64_t>(platform_.monotonicMs() - t0) < elapsedMs) {
            platform_.sleepMs(100);
        }
    }
    if (!state_.hasTsc) {
        return 0;
    }
    const std::uint64_t t = platform_.timeStampCounter().value_or(state_.tscReference);
    // The absolute difference keeps a counter that reads lower than its reference from wrapping.
    const std::uint64_t d = std::max(t, state_.tscReference) - std::min(t, state_.tscReference);
    state_.tscReference = t;
    if (elapsedMs > 0) {
        // Ticks per millisecond divided by 1000 gives MHz. For example, 1,500,000,000 ticks over
        // 500 ms are 3,000,000 per ms, which is 3000 MHz.
        state_.lastMhz = static_cast<double>(d / static_cast<std::uint64_t>(elapsedMs)) / 1000.0;
    }
    return state_.lastMhz;
}

}  // namespace tarnel
