// Two pieces of work measured in turns, A then B, round after round, so that a load from
// elsewhere on the machine meets both alike. The ratio is taken round by round and its median
// reported, which holds while the machine's speed wanders.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnel::bench {

// The middle value (the upper of the two middle ones); values must not be empty.
double median(std::vector<double> values);

class Turns {
  public:
    void add(double a, double b);
    // Counters of the benchmark: the medians of A's and B's rounds, times scale, under their
    // names, and "ratio", the median of A / B round by round.
    void report(benchmark::State& state, const std::string& aName, const std::string& bName,
                double scale) const;

  private:
    std::vector<double> a_;
    std::vector<double> b_;
};

// Each iteration of the benchmark times one round of a and one of b by the wall clock; either
// returns false when its work failed, which ends the benchmark with an error and false.
bool timeInTurns(benchmark::State& state, Turns& turns, const std::function<bool()>& a,
                 const std::function<bool()>& b);

}  // namespace tarnel::bench
