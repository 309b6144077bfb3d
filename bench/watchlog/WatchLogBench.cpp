// Saving a full watch log against the least a safe save of the same bytes asks of the system:
// the formatting and buffering may add only a little to writing, syncing and renaming.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "bench/InTurns.h"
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

// The window's Save: the log put in place of the one saved before.
bool saveLog(const Setup& s) {
    return writeWatchLog(s.path, kModule, s.ring()).ok();
}

// What a save writes; empty when it failed.
std::string savedBytes(const Setup& s) {
    if (!saveLog(s)) {
        return {};
    }
    std::ifstream in(s.path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The least a safe save of the same bytes asks of the system: a temporary file beside the log,
// written at once, synced and renamed over it.
bool writeSyncRename(const Setup& s, std::string_view bytes) {
    const std::string temporary = s.path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        ::fsync(fd) == 0;
    return ::close(fd) == 0 && written && ::rename(temporary.c_str(), s.path.c_str()) == 0;
}

// A save of 10,000 records and its floor in turns, each replacing the file the other wrote.
void BM_SaveAgainstWriteSyncRename(benchmark::State& state) {
    Setup& s = setup();
    const std::string bytes = savedBytes(s);
    if (bytes.empty()) {
        state.SkipWithError("the log could not be saved");
        return;
    }
    bench::Turns turns;
    if (bench::timeInTurns(
            state, turns, [&] { return saveLog(s); }, [&] { return writeSyncRename(s, bytes); })) {
        turns.report(state, "saveMs", "writeSyncRenameMs", 1e3);
    }
}
BENCHMARK(BM_SaveAgainstWriteSyncRename)->Unit(benchmark::kMillisecond)->Iterations(60);

// The floor under the save: each row's 37 numbers (6 for the date and time, the fixed-point ones
// as integers) through std::to_chars, the C++ library's fastest conversion, with no grouping,
// decimals or calendar, and then the log's bytes written, synced and renamed as above. The log's
// rows ask more of each number than this, so a save cannot come below it.
constexpr std::size_t kNumbersPerRow = 37;

bool convertWriteSyncRename(const Setup& s, std::vector<char>& room, std::string_view bytes) {
    // Room for every number at its longest, made once, so that no zeroing is timed.
    room.resize(s.records.size() * kNumbersPerRow * 21);
    char* p = room.data();
    char* const end = p + room.size();
    std::int64_t row = 1;
    for (const SampleRecord& r : s.records) {
        const auto t = static_cast<std::int64_t>(r.time);
        const auto milli = [](double v) { return static_cast<std::int64_t>(v * 1000); };
        const std::int64_t numbers[] = {row++,
                                        t / 31536000,
                                        t / 2592000 % 12,
                                        t / 86400 % 30,
                                        t / 3600 % 24,
                                        t / 60 % 60,
                                        t % 60,
                                        std::int64_t{r.cpuKernel} + r.cpuUser,
                                        r.cpuKernel,
                                        r.cpuUser,
                                        milli(r.cpuKernelSeconds + r.cpuUserSeconds),
                                        milli(r.cpuKernelSeconds),
                                        milli(r.cpuUserSeconds),
                                        r.memUsage,
                                        r.memPeak,
                                        r.memDeltaUsage,
                                        r.memDeltaPeak,
                                        r.pageFileUsage,
                                        r.pageFilePeak,
                                        r.pageFileDeltaUsage,
                                        r.pageFileDeltaPeak,
                                        r.ioRead,
                                        r.ioWrite,
                                        r.ioOther,
                                        r.ioDeltaRead,
                                        r.ioDeltaWrite,
                                        r.ioDeltaOther,
                                        static_cast<std::int64_t>(r.perfCpu),
                                        static_cast<std::int64_t>(r.perfCpuKernel),
                                        milli(r.perfDiskRead / 1048576.0),
                                        milli(r.perfDiskWrite / 1048576.0),
                                        static_cast<std::int64_t>(r.perfDiskActive * 10),
                                        static_cast<std::int64_t>(r.perfPhysMem),
                                        static_cast<std::int64_t>(r.perfPageFile),
                                        milli(r.perfPagesIn),
                                        milli(r.perfPagesOut),
                                        0};
        static_assert(std::size(numbers) == kNumbersPerRow);
        for (const std::int64_t v : numbers) {
            p = std::to_chars(p, end, v).ptr;
            *p++ = '\t';
        }
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    return writeSyncRename(s, bytes);
}

// The floor against the same system work, in turns: how far under the budget the save could
// come at best on this machine.
void BM_FloorAgainstWriteSyncRename(benchmark::State& state) {
    Setup& s = setup();
    const std::string bytes = savedBytes(s);
    if (bytes.empty()) {
        state.SkipWithError("the log could not be saved");
        return;
    }
    std::vector<char> room;
    bench::Turns turns;
    if (bench::timeInTurns(
            state, turns, [&] { return convertWriteSyncRename(s, room, bytes); },
            [&] { return writeSyncRename(s, bytes); })) {
        turns.report(state, "floorMs", "writeSyncRenameMs", 1e3);
    }
}
BENCHMARK(BM_FloorAgainstWriteSyncRename)->Unit(benchmark::kMillisecond)->Iterations(60);

const bool registered = bench::registerBudget(
    {"log save / write, sync and rename", "x", 1.3,
     [](const bench::Results& r) { return r.counter("BM_SaveAgainstWriteSyncRename", "ratio"); },
     [](const bench::Results& r) { return r.counter("BM_FloorAgainstWriteSyncRename", "ratio"); }});

}  // namespace
}  // namespace tarnel
