/*
 * Times two callables in turn on each benchmark iteration and stores each round's seconds in
 * Turns. report later sets their medians and the median per-round ratio as counters.
 */
#include "bench/InTurns.h"

#include <algorithm>
#include <chrono>

namespace tarnel::bench {

double median(std::vector<double> values) {
    // Takes the upper middle for even counts: with 4 values, the element at index 2. values is a
    // copy, so reordering it leaves the caller's data alone.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void Turns::add(double a, double b) {
    a_.push_back(a);
    b_.push_back(b);
}

void Turns::report(benchmark::State& state, const std::string& aName, const std::string& bName,
                   double scale) const {
    if (a_.empty()) {
        return;
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a_.size(); ++i) {
        ratios.push_back(a_[i] / b_[i]);
    }
    // scale converts seconds, for example 1000 for milliseconds.
    state.counters[aName] = median(a_) * scale;
    state.counters[bName] = median(b_) * scale;
    state.counters["ratio"] = median(ratios);
}

bool timeInTurns(benchmark::State& state, Turns& turns, const std::function<bool()>& a,
                 const std::function<bool()>& b) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool aDone = a();
        const auto t1 = Clock::now();
        const bool bDone = b();
        const auto t2 = Clock::now();
        // Checked only after both callables are timed; a failed round is never added.
        if (!aDone || !bDone) {
            state.SkipWithError("a round's work failed");
            return false;
        }
        turns.add(std::chrono::duration<double>(t1 - t0).count(),
                  std::chrono::duration<double>(t2 - t1).count());
    }
    return true;
}

}  // namespace tarnel::bench
