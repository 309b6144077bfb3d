// The inspector on a process with 60,000 mappings: from the open to the first painted map,
// against pmap -x of the same process, and the map's sort by Size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/listctrl.h>

#include <memory>
#include <optional>
#include <string>

#include "bench/BenchBudget.h"
#include "inspector/dialog/CProcVirMem.h"
#include "platform/linux/LinuxPlatform.h"
#include "res/Resource.h"
#include "tests/helpers/TestChild.h"
#include "ui/Toolkit.h"

extern char** environ;

namespace tarnel {
namespace {

constexpr std::size_t kMappings = 60000;

// A child with 60,000 one-page mappings; null when it could not be prepared.
test::TestChild* crowdedChild() {
    static std::optional<test::TestChild> child = [] {
        auto started = test::TestChild::start();
        if (!started || started->ask("many " + std::to_string(kMappings)).rfind("0x", 0) != 0) {
            return std::optional<test::TestChild>();
        }
        return started;
    }();
    return child ? &*child : nullptr;
}

void startToolkit() {
    static const bool started = [] {
        ui::PreferX11Backend();
        ui::UseCharacterLocaleOnly();
        wxApp::SetInstance(new wxApp);
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        const bool ok = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
        if (ok) {
            ui::InstallCompactStyle();
            ui::SendIdleAndUpdateUIOnlyWhereAsked();
        }
        return ok;
    }();
    if (!started) {
        std::abort();
    }
}

std::unique_ptr<CProcVirMem> openInspector(Platform& platform, pid_t pid) {
    auto inspector = std::make_unique<CProcVirMem>(platform);
    inspector->m_nProcessId = static_cast<std::uint32_t>(pid);
    inspector->m_strProcessName = "tarnel_test_child";
    inspector->Show();
    inspector->Update();
    wxTheApp->Yield(true);
    return inspector;
}

void BM_InspectorOpen(benchmark::State& state) {
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
        return;
    }
    startToolkit();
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
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
        return;
    }
    std::string pid = std::to_string(child->pid());
    char program[] = "pmap";
    char option[] = "-x";
    char* argv[] = {program, option, pid.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t spawned = 0;
        int status = 0;
        if (posix_spawnp(&spawned, program, &actions, nullptr, argv, environ) != 0 ||
            waitpid(spawned, &status, 0) != spawned || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("pmap failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_Pmap60000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One click on the Size heading, which turns the order each time.
void BM_SortMapBySize(benchmark::State& state) {
    test::TestChild* child = crowdedChild();
    if (child == nullptr) {
        state.SkipWithError("no child");
        return;
    }
    startToolkit();
    LinuxPlatform platform;
    auto inspector = openInspector(platform, child->pid());
    wxWindow* map = inspector->FindWindow(res::IDC_MAP);
    for (auto _ : state) {
        wxListEvent click(wxEVT_LIST_COL_CLICK, res::IDC_MAP);
        click.SetEventObject(map);
        click.SetColumn(2);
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
