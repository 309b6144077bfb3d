// The inspector on a process with 60,000 mappings: from the open to the first painted map,
// against pmap -x of the same process, and the map's sort by Size.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dataview.h>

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
    inspector->m_nProcessId = static_cast<std::uint32_t>(pid);
    inspector->m_strProcessName = "tarnel_test_child";
    inspector->Show();  // initialises the dialog, which loads the map
    inspector->Update();
    wxTheApp->Yield(true);
    return inspector;
}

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
const bool kSortBudget = bench::registerBudget(
    {"sort of the 60,000-row map by Size", "ms", 50.0,
     [](const bench::Results& r) { return r.nsPerIteration("BM_SortMapBySize") / 1e6; }});

}  // namespace
}  // namespace tarnel
