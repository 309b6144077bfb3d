// Performance-counter queries: counters are added by path, each collection reads their sources
// once, and a counter's value is the rate or share between the last two collections.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "platform/Records.h"
#include "platform/linux/CounterPath.h"

namespace tarnel::linux_platform {

using NanosecondClock = std::uint64_t (*)();
std::uint64_t monotonicNanoseconds();

class CounterQueries {
  public:
    // The roots are borrowed; the clock times the collections.
    CounterQueries(int procRootFd, int sysRootFd, NanosecondClock clock = monotonicNanoseconds);
    ~CounterQueries();
    CounterQueries(const CounterQueries&) = delete;
    CounterQueries& operator=(const CounterQueries&) = delete;

    PDH_STATUS open(PDH_HQUERY* query);
    // machine: this computer's name, which the path must carry.
    PDH_STATUS add(PDH_HQUERY query, const char* path, std::string_view machine,
                   PDH_HCOUNTER* counter);
    PDH_STATUS collect(PDH_HQUERY query);
    // Percentages are capped at 100: sources read a moment apart can make a share of the interval
    // look larger than the whole. PDH_INVALID_DATA until the collections the value needs exist.
    PDH_STATUS value(PDH_HCOUNTER counter, double* value) const;
    PDH_STATUS remove(PDH_HCOUNTER counter);
    PDH_STATUS close(PDH_HQUERY query);

  private:
    struct Query;
    struct Counter {
        PDH_HQUERY query = 0;
        CounterKind kind = CounterKind::ProcessorTime;
    };

    int proc_;
    int sys_;
    NanosecondClock clock_;
    std::uint64_t nextHandle_ = 1;
    std::map<PDH_HQUERY, std::unique_ptr<Query>> queries_;
    std::map<PDH_HCOUNTER, Counter> counters_;
};

}  // namespace tarnel::linux_platform
