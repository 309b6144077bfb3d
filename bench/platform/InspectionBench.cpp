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
#include "inspector/core/MapCells.h"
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

// What the inspector does to fill its map: the snapshot's modules and heaps, then a query per
// region and its row.
void BM_RegionMap(benchmark::State& state) {
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
        return;
    }
    const auto pid = static_cast<std::uint32_t>(child->pid());
    LinuxPlatform platform;
    std::vector<MODULEENTRY32> modules;
    std::vector<HEAPLIST32> heaps;
    std::size_t rows = 0;
    for (auto _ : state) {
        const ProcessHandle h = platform.OpenProcess(PROCESS_QUERY_INFORMATION, pid);
        modules.clear();
        heaps.clear();
        ToolhelpSnapshot snapshot = platform.CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
        MODULEENTRY32 module;
        for (bool more = platform.Module32First(snapshot, &module); more;
             more = platform.Module32Next(snapshot, &module)) {
            modules.push_back(module);
        }
        HEAPLIST32 heap;
        for (bool more = platform.Heap32ListFirst(snapshot, &heap); more;
             more = platform.Heap32ListNext(snapshot, &heap)) {
            heaps.push_back(heap);
        }
        std::uint64_t address = 0;
        rows = 0;
        MEMORY_BASIC_INFORMATION info;
        while (platform.VirtualQueryEx(h, address, &info, sizeof info) != 0) {
            MapRegion row = mapRegion(++rows, info, modules, heaps);
            benchmark::DoNotOptimize(row);
            address = info.BaseAddress + info.RegionSize;
        }
        MapRegion closing = closingMapRegion(rows + 1, address);
        benchmark::DoNotOptimize(closing);
        if (rows < kMappings) {
            state.SkipWithError("the walk fell short");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RegionMap)->UseRealTime()->Unit(benchmark::kMillisecond);

// pmap -x of the same child, its output thrown away.
void BM_Pmap(benchmark::State& state) {
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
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
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
        return;
    }
    const auto pid = static_cast<std::uint32_t>(child->pid());
    LinuxPlatform platform;
    ToolhelpSnapshot snapshot = platform.CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, pid);
    HEAPLIST32 mainHeap;
    if (!platform.Heap32ListFirst(snapshot, &mainHeap)) {
        state.SkipWithError("no heap");
        return;
    }
    std::vector<HEAPENTRY32> entries;
    entries.reserve(kHeapEntries);
    for (auto _ : state) {
        entries.clear();
        HEAPENTRY32 entry;
        if (platform.Heap32First(&entry, pid, mainHeap.th32HeapID)) {
            do {
                entries.push_back(entry);
            } while (entries.size() < kHeapEntries && platform.Heap32Next(&entry));
        }
        if (entries.size() < kHeapEntries) {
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
