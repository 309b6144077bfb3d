// The inspector's walks of another process: its region map's rows (against pmap
// reading the same process) and a long heap listing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "bench/Pmap.h"
#include "inspector/core/RegionTable.h"
#include "inspector/reading/InspectorReading.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TestChild.h"

extern char** environ;

namespace tarnel {
namespace {

constexpr std::size_t kMappings = 10000;
constexpr std::size_t kHeapEntries = 30000;

// One child for every benchmark: ten thousand one-page mappings and more than thirty thousand
// small heap blocks. Null when it could not be prepared.
test::TestChild* crowdedChild() {
    static std::optional<test::TestChild> child = [] {
        auto started = test::TestChild::start();
        if (!started || started->ask("many " + std::to_string(kMappings)).rfind("0x", 0) != 0 ||
            started->ask("mallocs " + std::to_string(kHeapEntries) + " 48") != "ok") {
            return std::optional<test::TestChild>();
        }
        return started;
    }();
    return child ? &*child : nullptr;
}

// The crowded child, or none with the benchmark skipped.
test::TestChild* childOf(benchmark::State& state) {
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
    }
    return child;
}

// What the inspector does to fill its map: the mappings, the modules among them and the heaps,
// then a row per region.
void BM_RegionMap(benchmark::State& state) {
    test::TestChild* child = childOf(state);
    if (child == nullptr) {
        return;
    }
    LinuxPlatform platform;
    const ProcessRef process =
        platform.openProcess(static_cast<std::uint32_t>(child->pid()), ProcessUse::Read).process;
    RegionWalk walk;
    std::vector<MapRegion> rows;
    for (auto _ : state) {
        startRegionWalk(platform, process, walk);
        const ProcessModulesAndHeaps lists = readModulesAndHeaps(platform, process, walk.mappings);
        rows.clear();
        continueRegionWalk(walk, SIZE_MAX, lists.modules, lists.heaps, rows);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() < kMappings) {
            state.SkipWithError("the walk fell short");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_RegionMap)->UseRealTime()->Unit(benchmark::kMillisecond);

// pmap -x of the same child, its output thrown away.
void BM_Pmap(benchmark::State& state) {
    test::TestChild* child = childOf(state);
    if (child == nullptr) {
        return;
    }
    for (auto _ : state) {
        if (!bench::runPmap(child->pid())) {
            state.SkipWithError("pmap failed");
            break;
        }
    }
}
BENCHMARK(BM_Pmap)->UseRealTime()->Unit(benchmark::kMillisecond);

// The entries of the main heap up to the largest entry limit, as the heap list keeps them.
void BM_HeapEntries(benchmark::State& state) {
    test::TestChild* child = childOf(state);
    if (child == nullptr) {
        return;
    }
    const auto pid = static_cast<std::uint32_t>(child->pid());
    LinuxPlatform platform;
    const ProcessOpening opening = platform.openProcess(pid, ProcessUse::Read);
    std::vector<std::uint64_t> heaps;
    if (!platform.readHeaps(opening.process, heaps) || heaps.empty()) {
        state.SkipWithError("no heap");
        return;
    }
    const std::int64_t started = opening.process.startTime();
    for (auto _ : state) {
        const HeapEntries read = readHeapEntries(platform, pid, started, heaps[0], kHeapEntries);
        if (read.entries.size() < kHeapEntries) {
            state.SkipWithError("the heap listed too few entries");
            break;
        }
    }
}
BENCHMARK(BM_HeapEntries)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool kMapBudget = bench::registerBudget(
    {"platform: region map of 10000 mappings over pmap -x", "ratio", 0.5,
     [](const bench::Results& r) {
         return r.nsPerIteration("BM_RegionMap") / r.nsPerIteration("BM_Pmap");
     }});
const bool kHeapBudget =
    bench::registerBudget({"platform: 30000 heap entries", "ms", 10, [](const bench::Results& r) {
                               return r.nsPerIteration("BM_HeapEntries") / 1e6;
                           }});

}  // namespace
}  // namespace tarnel
