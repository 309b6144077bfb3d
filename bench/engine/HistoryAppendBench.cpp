// Appending to the sample history: the time of one append, and proof that it allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/BenchBudget.h"
#include "engine/watch/SampleHistory.h"

namespace {

std::atomic<std::uint64_t> allocations{0};

void* counted(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

// Every allocation of this binary goes through these.
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kAppends = tarnel::SampleHistory::kCapacity;

// One iteration appends a full ring, as a long watch does: the ring wraps, and the growing peaks
// of the first pass raise the memory ceiling now and then, as at the start of a watch.
void BM_HistoryAppend(benchmark::State& state) {
    tarnel::SampleHistory history;
    std::vector<tarnel::SampleRecord> records(kAppends);
    for (int i = 0; i < kAppends; ++i) {
        auto& r = records[static_cast<std::size_t>(i)];
        r.time = i;
        r.memUsage = 1000 + i;
        r.memPeak = std::int64_t{1} << (i % 40);
    }
    std::uint64_t appended = 0;
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        for (const auto& r : records) {
            benchmark::DoNotOptimize(history.append(r, tarnel::GraphQuantity::Memory));
        }
        appended += kAppends;
    }
    const std::uint64_t allocated = allocations.load() - before;
    state.counters["allocsPerAppend"] =
        static_cast<double>(allocated) / static_cast<double>(appended);
    state.SetItemsProcessed(static_cast<std::int64_t>(appended));
}
BENCHMARK(BM_HistoryAppend)->Unit(benchmark::kMicrosecond);

const bool allocationBudget = tarnel::bench::registerBudget(
    {"history append allocations", "per append", 0.0, [](const tarnel::bench::Results& r) {
         return r.counter("BM_HistoryAppend", "allocsPerAppend");
     }});

// A tick at the shortest cycle has 100 ms; an append is a sliver of it.
const bool timeBudget = tarnel::bench::registerBudget(
    {"history append time", "ns per append", 1000.0, [](const tarnel::bench::Results& r) {
         return r.nsPerIteration("BM_HistoryAppend") / kAppends;
     }});

}  // namespace
