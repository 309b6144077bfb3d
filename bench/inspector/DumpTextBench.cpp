#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "inspector/core/DumpText.h"

namespace tarnel {
namespace {

// Where Linux places shared libraries: labels of twelve digits, the usual width.
constexpr std::uint64_t kAddress = 0x7F3A12340000;

const std::vector<std::uint8_t>& dumpBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kDumpLimit);
        for (std::size_t i = 0; i < b.size(); ++i) {
            b[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));  // every byte value, unordered
        }
        return b;
    }();
    return bytes;
}

void BM_FormatDumpText(benchmark::State& state) {
    const auto& bytes = dumpBytes();
    std::string text;  // kept across dumps, as the dialog keeps it
    for (auto _ : state) {
        FormatDumpText(bytes.data(), bytes.size(), kAddress, false, text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatDumpText);

// xxd's whole run on the same bytes: start, read the file, format, write, end.
void BM_XxdDump(benchmark::State& state) {
    char path[] = "/tmp/inspector-bench-XXXXXX";
    const int fd = mkstemp(path);
    const auto& bytes = dumpBytes();
    const bool written =
        fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) {
        close(fd);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xxd";
    char* argv[] = {program.data(), path, nullptr};
    if (!written) {
        state.SkipWithError("cannot write the input file");
    }
    for (auto _ : state) {
        if (!written) {
            break;
        }
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "xxd", &actions, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xxd did not run");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    if (fd >= 0) {
        unlink(path);
    }
}
// The waiting parent spends little processor time, so the run is timed by the clock.
BENCHMARK(BM_XxdDump)->UseRealTime();

const bool kAlone =
    bench::registerBudget({"FormatDumpText of 64 KiB", "ms", 1.0, [](const bench::Results& r) {
                               return r.nsPerIteration("BM_FormatDumpText") / 1e6;
                           }});

const bool kAgainstXxd = bench::registerBudget(
    {"FormatDumpText of 64 KiB against xxd's whole run", "x xxd", 1.0, [](const bench::Results& r) {
         return r.nsPerIteration("BM_FormatDumpText") / r.nsPerIteration("BM_XxdDump");
     }});

}  // namespace
}  // namespace tarnel
