// The proportional memory (Pss) that the program's idle window keeps, against a plain GTK 3
// window with as many controls, each started as its own process and read from outside once it
// has settled.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchBudget.h"
#include "res/Dialogs.h"

extern char** environ;

namespace tarnel {
namespace {

// Pss of a running process in kB, from its smaps_rollup; 0 when it cannot be read.
double pssKb(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double kb = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> kb;
            return kb;
        }
        rollup.ignore(1 << 10, '\n');
    }
    return 0;
}

// Starts the program, lets it settle with its window shown, reads its Pss and ends it.
double settledPssKb(std::vector<std::string> command, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment(env);
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double kb = pssKb(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return kb;
}

void BM_IdleWindowPss(benchmark::State& state) {
    // A settings folder of its own: the window opens as on a first start.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("tarnel-pss-" + std::to_string(getpid()));
    std::filesystem::create_directories(config);
    double kb = 0;
    for (auto _ : state) {
        kb = settledPssKb({TARNEL_PROGRAM}, {"XDG_CONFIG_HOME=" + config.string()});
    }
    std::filesystem::remove_all(config);
    if (kb == 0) {
        state.SkipWithError("the program's memory could not be read");
        return;
    }
    state.counters["pss_kB"] = kb;
}
BENCHMARK(BM_IdleWindowPss)->Unit(benchmark::kSecond)->Iterations(1);

void BM_BareGtkWindowPss(benchmark::State& state) {
    const std::string controls = std::to_string(res::kMainDialog.controls.size());
    double kb = 0;
    for (auto _ : state) {
        kb = settledPssKb({BARE_GTK_WINDOW, controls}, {});
    }
    if (kb == 0) {
        state.SkipWithError("the bare window's memory could not be read");
        return;
    }
    state.counters["pss_kB"] = kb;
}
BENCHMARK(BM_BareGtkWindowPss)->Unit(benchmark::kSecond)->Iterations(1);

const bool kIdleMemoryBudget =
    bench::registerBudget({"idle window Pss / bare GTK window with as many controls", "x", 1.5,
                           [](const bench::Results& r) {
                               return r.counter("BM_IdleWindowPss", "pss_kB") /
                                      r.counter("BM_BareGtkWindowPss", "pss_kB");
                           }});

}  // namespace
}  // namespace tarnel
