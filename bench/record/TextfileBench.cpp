// The textfile for node_exporter, written each cycle, against the least a program can do for the
// same: the same bytes written to a temporary file that is then renamed over it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchBudget.h"
#include "bench/InTurns.h"
#include "engine/recordformats/RecordFormats.h"
#include "record/TextfileSink.h"

namespace tarnel {
namespace {

// report's scale is 1e6 / 200 = 5000, which spreads a round's time over its 200 writes.
constexpr int kWritesPerRound = 200;

// One sample of a busy program as the collector reads it.
std::string sampleText() {
    MetricSample sample;
    sample.number = 86'400;
    sample.time = 1'772'841'902;
    sample.processId = 48'213;
    sample.startTime = 1'772'755'502.37;
    sample.cpuUserSeconds = 31'415.92;
    sample.cpuSystemSeconds = 2'718.28;
    sample.cpuUserPercent = 37;
    sample.cpuSystemPercent = 4;
    sample.residentBytes = 1'234'567'168;
    sample.residentPeakBytes = 1'534'567'168;
    sample.privateBytes = 987'654'144;
    sample.privatePeakBytes = 1'087'654'144;
    sample.readBytes = 55'123'456'789;
    sample.writtenBytes = 7'123'456'789;
    sample.restarts = 2;
    // Made once, before timing; both turns write only these finished bytes, so formatting is never
    // timed.
    return exposition(sample, programNames("/usr/lib/jvm/java-17-openjdk-amd64/bin/java"), false,
                      Exposition::PrometheusText);
}

// The floor: open, one write, close, rename, with no sync. A short write counts as failure.
bool writeAndRename(const std::string& path, const std::string& temporary,
                    const std::string& bytes) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close runs first so the descriptor is released even after a failed write; rename only
    // follows a full write and a good close.
    return ::close(fd) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0;
}

void BM_TextfileAgainstWriteRename(benchmark::State& state) {
    // mkdtemp fills the trailing XXXXXX in place, so the buffer must end with those six
    // characters.
    std::string folder = (std::filesystem::temp_directory_path() / "tarnelbenchXXXXXX");
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    // Both turns write this one path, each replacing the file the other left.
    const std::string path = folder + "/tarnel_java.prom";
    const std::string bytes = sampleText();
    record::TextfileSink sink(path);
    bench::Turns turns;
    const bool done = bench::timeInTurns(
        state, turns,
        [&] {
            for (int i = 0; i < kWritesPerRound; ++i) {
                if (sink.write(bytes) != record::Written::Done) {
                    return false;
                }
            }
            return true;
        },
        [&] {
            for (int i = 0; i < kWritesPerRound; ++i) {
                // The temporary name is built anew on each write, inside the timed loop.
                if (!writeAndRename(path, path + ".tmp", bytes)) {
                    return false;
                }
            }
            return true;
        });
    // Removed whether or not the turns succeeded; done only decides the report.
    std::filesystem::remove_all(folder);
    if (done) {
        turns.report(state, "textfileUs", "writeRenameUs", 1e6 / kWritesPerRound);
    }
}
BENCHMARK(BM_TextfileAgainstWriteRename)->Unit(benchmark::kMillisecond)->Iterations(40);

// The budget holds this benchmark's "ratio" counter against 1.2.
const bool registered = bench::registerBudget(
    {"textfile write / write and rename", "x", 1.2,
     [](const bench::Results& r) { return r.counter("BM_TextfileAgainstWriteRename", "ratio"); }});

}  // namespace
}  // namespace tarnel
