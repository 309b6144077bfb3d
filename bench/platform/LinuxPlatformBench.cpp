// The Linux platform's per-tick costs: a watched process's reading against the same files read
// directly, and one machine sample with the figures derived from it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "engine/system/MachineFigures.h"
#include "platform/linux/LinuxPlatform.h"

namespace tarnel {
namespace {

// A process to watch: a child that waits until it is killed.
class Sleeper {
  public:
    Sleeper() : pid_(fork()) {
        if (pid_ == 0) {
            pause();
            _exit(0);
        }
    }
    ~Sleeper() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

  private:
    pid_t pid_;
};

const Sleeper& sleeper() {
    static const Sleeper s;
    return s;
}

// One watch tick's reading: a reference opened for it and one sample through it.
bool readTick(LinuxPlatform& platform, std::uint32_t pid) {
    const ProcessRef process = platform.openProcess(pid, ProcessUse::Read).process;
    ProcessFigures figures;
    char path[PATH_MAX];
    const ProcessSampleParts parts = platform.sampleProcess(process, figures, path);
    benchmark::DoNotOptimize(figures);
    benchmark::DoNotOptimize(path);
    return parts.exePath && parts.times && parts.memory && parts.io;
}

// The floor: the same process's stat, status and io files and exe link, read directly.
struct DirectFiles {
    explicit DirectFiles(std::uint32_t pid) {
        const std::string dir = "/proc/" + std::to_string(pid) + "/";
        files[0] = dir + "stat";
        files[1] = dir + "status";
        files[2] = dir + "io";
        exe = dir + "exe";
    }
    std::string files[3];
    std::string exe;
};

bool readFloor(const DirectFiles& direct) {
    char buffer[4096];
    bool ok = true;
    for (const std::string& file : direct.files) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ok = ok && fd >= 0 && read(fd, buffer, sizeof(buffer)) > 0;
        close(fd);
    }
    char link[PATH_MAX];
    ok = ok && readlink(direct.exe.c_str(), link, sizeof(link)) > 0;
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(link);
    return ok;
}

void BM_ProcessTick(benchmark::State& state) {
    LinuxPlatform platform;
    for (auto _ : state) {
        if (!readTick(platform, sleeper().pid())) {
            state.SkipWithError("a query failed");
            break;
        }
    }
}
BENCHMARK(BM_ProcessTick);

void BM_ProcessTickFloor(benchmark::State& state) {
    const DirectFiles direct(sleeper().pid());
    for (auto _ : state) {
        if (!readFloor(direct)) {
            state.SkipWithError("a direct read failed");
            break;
        }
    }
}
BENCHMARK(BM_ProcessTickFloor);

// Both readings in alternation, each round timed alone, so that a load from elsewhere on the
// machine meets both alike; the medians give the ratio.
void BM_ProcessTickAgainstFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    LinuxPlatform platform;
    const DirectFiles direct(sleeper().pid());
    std::vector<double> tick;
    std::vector<double> floor;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool tickOk = readTick(platform, sleeper().pid());
        const auto t1 = Clock::now();
        const bool floorOk = readFloor(direct);
        const auto t2 = Clock::now();
        if (!tickOk || !floorOk) {
            state.SkipWithError("a reading failed");
            return;
        }
        tick.push_back(std::chrono::duration<double>(t1 - t0).count());
        floor.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["ratio"] = median(tick) / median(floor);
}
BENCHMARK(BM_ProcessTickAgainstFloor)->Iterations(20000);

// One machine refresh: a machine sample read, and the figures derived from it and the one before.
void BM_MachineSample(benchmark::State& state) {
    LinuxPlatform platform;
    MachineSample samples[2];
    platform.sampleMachine(samples[0]);
    PerfSnapshot snapshot;
    std::size_t newest = 0;
    for (auto _ : state) {
        newest ^= 1;
        platform.sampleMachine(samples[newest]);
        deriveIntervalFigures(samples[newest ^ 1], samples[newest], snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_MachineSample);

const bool kTickBudget = bench::registerBudget(
    {"platform: process tick over direct reads", "ratio", 1.5,
     [](const bench::Results& r) { return r.counter("BM_ProcessTickAgainstFloor", "ratio"); }});
const bool kSampleBudget =
    bench::registerBudget({"platform: machine sample", "us", 200, [](const bench::Results& r) {
                               return r.nsPerIteration("BM_MachineSample") / 1000;
                           }});

}  // namespace
}  // namespace tarnel
