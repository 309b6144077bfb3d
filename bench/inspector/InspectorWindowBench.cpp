// The inspector on a process with 60,000 mappings: from the open to the first painted map,
// against pmap -x of the same process, the map's sort by Size, and the memory given back when
// it closes.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dataview.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/BenchBudget.h"
#include "bench/BenchWindow.h"
#include "bench/Pmap.h"
#include "inspector/dialog/CProcVirMem.h"
#include "platform/linux/LinuxPlatform.h"
#include "res/Resource.h"
#include "tests/helpers/TestChild.h"

namespace tarnel {
namespace {

constexpr std::size_t kMappings = 60000;

// A child with 60,000 one-page mappings; null, and the benchmark skipped, when it could not be
// prepared.
test::TestChild* crowdedChild(benchmark::State& state) {
    static std::optional<test::TestChild> child = [] {
        auto started = test::TestChild::start();
        if (!started || started->ask("many " + std::to_string(kMappings)).rfind("0x", 0) != 0) {
            return std::optional<test::TestChild>();
        }
        return started;
    }();
    if (!child) {
        state.SkipWithError("no child");
        return nullptr;
    }
    return &*child;
}

std::unique_ptr<CProcVirMem> openInspector(Platform& platform, pid_t pid) {
    bench::startToolkit();
    auto inspector = std::make_unique<CProcVirMem>(platform);
    inspector->SetProcess(static_cast<std::uint32_t>(pid), "tarnel_test_child");
    inspector->Show();  // initialises the dialog, which starts the map's walk
    while (inspector->Walking()) {
        wxTheApp->Yield(true);
    }
    inspector->Update();
    wxTheApp->Yield(true);
    return inspector;
}

// Resident size of this process, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Three opens and closes of the inspector: what it takes for the walks must be given back. The
// dialog itself is made once before, so that what the toolkit keeps of its first use (styles,
// fonts) does not count.
void BM_InspectorMemoryAfterClose(benchmark::State& state) {
    test::TestChild* child = crowdedChild(state);
    if (child == nullptr) {
        return;
    }
    LinuxPlatform platform;
    openInspector(platform, 0).reset();
    wxTheApp->Yield(true);
    for (auto _ : state) {
        const double before = residentBytes();
        for (int cycle = 0; cycle < 3; ++cycle) {
            openInspector(platform, child->pid()).reset();
            wxTheApp->Yield(true);
        }
        state.counters["growth_MB"] = (residentBytes() - before) / 1e6;
    }
}
BENCHMARK(BM_InspectorMemoryAfterClose)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_InspectorOpen(benchmark::State& state) {
    test::TestChild* child = crowdedChild(state);
    if (child == nullptr) {
        return;
    }
    LinuxPlatform platform;
    for (auto _ : state) {
        auto inspector = openInspector(platform, child->pid());
        state.PauseTiming();
        inspector.reset();
        wxTheApp->Yield(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InspectorOpen)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Pmap60000(benchmark::State& state) {
    test::TestChild* child = crowdedChild(state);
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
BENCHMARK(BM_Pmap60000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One click on the Size heading, which turns the order each time.
void BM_SortMapBySize(benchmark::State& state) {
    test::TestChild* child = crowdedChild(state);
    if (child == nullptr) {
        return;
    }
    LinuxPlatform platform;
    auto inspector = openInspector(platform, child->pid());
    auto* map = dynamic_cast<wxDataViewCtrl*>(inspector->FindWindow(res::IDC_MAP));
    for (auto _ : state) {
        wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_SORTED, map, map->GetColumn(2));
        map->ProcessWindowEvent(click);
    }
}
BENCHMARK(BM_SortMapBySize)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool kOpenBudget = bench::registerBudget(
    {"inspector open on 60,000 mappings / pmap -x", "x", 1.0, [](const bench::Results& r) {
         return r.nsPerIteration("BM_InspectorOpen") / r.nsPerIteration("BM_Pmap60000");
     }});
const bool kMemoryBudget = bench::registerBudget(
    {"resident growth after three inspector opens and closes on 60,000 mappings", "MB", 5.0,
     [](const bench::Results& r) {
         return r.counter("BM_InspectorMemoryAfterClose", "growth_MB");
     }});
const bool kSortBudget = bench::registerBudget(
    {"sort of the 60,000-row map by Size", "ms", 50.0,
     [](const bench::Results& r) { return r.nsPerIteration("BM_SortMapBySize") / 1e6; }});

}  // namespace
}  // namespace tarnel
