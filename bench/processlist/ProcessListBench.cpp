// List Update's data collection over every running process, against `ps` listing the same
// processes with the same kind of figures, per process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/processlist/ProcessRows.h"
#include "bench/BenchBudget.h"
#include "engine/system/ProcessorCount.h"
#include "platform/linux/LinuxPlatform.h"

extern char** environ;

namespace tarnel {
namespace {

void BM_ListUpdate(benchmark::State& state) {
    LinuxPlatform platform;
    const std::uint32_t processors = readProcessorCount(platform);
    for (auto _ : state) {
        const std::vector<ProcessRow> rows = collectProcessRows(platform, processors);
        benchmark::DoNotOptimize(rows.data());
    }
    std::array<std::uint32_t, kMaxProcesses> ids{};
    std::uint32_t filled = 0;
    platform.EnumProcesses(ids.data(), static_cast<std::uint32_t>(sizeof ids), &filled);
    state.counters["processes"] = static_cast<double>(filled / sizeof ids[0]);
}
BENCHMARK(BM_ListUpdate)->Unit(benchmark::kMillisecond);

// The lines ps wrote after its heading, or -1 when it could not run.
long runPs(std::vector<char>& buffer) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char a0[] = "ps", a1[] = "-e", a2[] = "-o", a3[] = "pid,comm,rss,vsz,time";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "ps", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    long lines = 0;
    for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) > 0;) {
        lines += std::count(buffer.data(), buffer.data() + n, '\n');
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || status != 0) {
        return -1;
    }
    return lines - 1;
}

void BM_Ps(benchmark::State& state) {
    std::vector<char> buffer(1 << 16);
    long processes = 0;
    for (auto _ : state) {
        processes = runPs(buffer);
        if (processes < 0) {
            state.SkipWithError("ps did not run");
            return;
        }
    }
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(BM_Ps)->Unit(benchmark::kMillisecond);

double nsPerProcess(const bench::Results& r, const char* benchmark) {
    return r.nsPerIteration(benchmark) / r.counter(benchmark, "processes");
}

static const bool r = bench::registerBudget(
    {"list update per process / ps per process", "x", 1.0, [](const bench::Results& results) {
         return nsPerProcess(results, "BM_ListUpdate") / nsPerProcess(results, "BM_Ps");
     }});

}  // namespace
}  // namespace tarnel
