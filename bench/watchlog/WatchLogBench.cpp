// Writing a full watch log against writing the same bytes with one write(): the formatting and
// buffering may cost at most a small multiple of the bare file output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "engine/watchlog/WatchLogFile.h"

namespace tarnel {
namespace {

constexpr std::size_t kCapacity = 10000;
constexpr const char* kModule = "/usr/lib/jvm/java-17-openjdk-amd64/bin/java";

// A full, wrapped history of plausible figures, and a scratch file removed at exit.
struct Setup {
    Setup() : records(kCapacity) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnelbenchXXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        path = (dir / "watch.log").string();
        for (std::size_t i = 0; i < kCapacity; ++i) {
            const auto n = static_cast<std::int64_t>(i);
            SampleRecord& r = records[i];
            r.time = 1772841902 + n;
            r.cpuKernel = static_cast<std::int32_t>(i % 37);
            r.cpuUser = static_cast<std::int32_t>(i % 61);
            r.cpuKernelSeconds = 0.137 * static_cast<double>(i);
            r.cpuUserSeconds = 0.291 * static_cast<double>(i);
            r.perfCpu = static_cast<double>(i % 97) + 0.43;
            r.perfCpuKernel = static_cast<double>(i % 13);
            r.perfDiskRead = 1048576.0 * 3.7 + static_cast<double>(i * 4096);
            r.perfDiskWrite = 1048576.0 * 1.2 + static_cast<double>(i * 512);
            r.perfDiskActive = 100.0 - static_cast<double>(i % 100) * 0.7;
            r.perfPhysMem = 6143;
            r.perfPageFile = 9211;
            r.perfPagesIn = static_cast<double>(i % 50) * 1.25;
            r.perfPagesOut = static_cast<double>(i % 7) * 0.5;
            r.memUsage = 180'000'000 + n * 4096;
            r.memPeak = 220'000'000 + n * 4096;
            r.memDeltaUsage = n * 4096 - 8192;
            r.memDeltaPeak = n * 4096;
            r.pageFileUsage = 250'000'000 + n * 8192;
            r.pageFilePeak = 300'000'000 + n * 8192;
            r.pageFileDeltaUsage = n * 8192 - 65536;
            r.pageFileDeltaPeak = n * 8192;
            r.ioRead = 5'000'000'000 + n * 123457;
            r.ioWrite = 800'000'000 + n * 65537;
            r.ioOther = 12'000'000 + n * 977;
            r.ioDeltaRead = n * 123457;
            r.ioDeltaWrite = n * 65537;
            r.ioDeltaOther = n * 977;
        }
    }
    ~Setup() { std::filesystem::remove_all(dir); }

    LogRing ring() const { return LogRing{records, 4321, true}; }

    std::vector<SampleRecord> records;
    std::filesystem::path dir;
    std::string path;
};

Setup& setup() {
    static Setup s;
    return s;
}

bool writeLog(const Setup& s) {
    return writeWatchLog(s.path, kModule, s.ring()).ok();
}

bool writeBytes(const Setup& s, const std::string& bytes) {
    const int fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return fd >= 0 && ::close(fd) == 0 && written;
}

// The bytes of a full log, for the one write.
std::string logBytes(const Setup& s) {
    writeLog(s);
    std::ifstream in(s.path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void BM_WriteLog(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        if (!writeLog(s)) {
            state.SkipWithError("the log could not be written");
            return;
        }
    }
}
BENCHMARK(BM_WriteLog)->Unit(benchmark::kMillisecond);

void BM_WriteOnce(benchmark::State& state) {
    Setup& s = setup();
    const std::string bytes = logBytes(s);
    for (auto _ : state) {
        if (!writeBytes(s, bytes)) {
            state.SkipWithError("the bytes could not be written");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteOnce)->Unit(benchmark::kMillisecond);

// Both in alternation, each round timed alone, so that a load from elsewhere on the machine meets
// both alike; the medians give the ratio.
void BM_WriteLogAgainstOnce(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Setup& s = setup();
    const std::string bytes = logBytes(s);
    std::vector<double> log;
    std::vector<double> once;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool logOk = writeLog(s);
        const auto t1 = Clock::now();
        const bool onceOk = writeBytes(s, bytes);
        const auto t2 = Clock::now();
        if (!logOk || !onceOk) {
            state.SkipWithError("a file could not be written");
            return;
        }
        log.push_back(std::chrono::duration<double>(t1 - t0).count());
        once.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["ratio"] = median(log) / median(once);
}
BENCHMARK(BM_WriteLogAgainstOnce)->Unit(benchmark::kMillisecond)->Iterations(60);

const bool registered =
    bench::registerBudget({"log write vs one write", "x", 3.0, [](const bench::Results& r) {
                               return r.counter("BM_WriteLogAgainstOnce", "ratio");
                           }});

}  // namespace
}  // namespace tarnel
