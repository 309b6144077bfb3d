// A week of samples (1,000,000 rows) as `tarnel record` writes them: opened to a first full view,
// redrawn after a zoom and a pan, held in memory and plotted by `tarnel plot`, each against its
// measure: gnuplot drawing one quantity of the same file, the same redraw at 10,000 rows, the
// file's size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchBudget.h"
#include "chart/Chart.h"
#include "engine/watchlog/LogReader.h"
#include "engine/watchlog/WatchLogFormat.h"

// Passed to posix_spawn so that child programs inherit this process's environment.
extern char** environ;

namespace tarnel {
namespace {

constexpr std::int64_t kMillion = 1000000;
constexpr std::int64_t kTenThousand = 10000;
// The canvas size is shared by our drawing, gnuplot's PNG and tarnel plot's --size, so every side
// draws the same pixels.
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

// A busy program's week at one sample a second: figures that move, so that none packs for free.
void writeLog(const std::string& path, std::int64_t rows) {
    // Writes the head from logHead, then one formatted line per row through a buffer of
    // kLogLineMax bytes.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const std::string head = logHead("/usr/lib/jvm/java-17-openjdk-amd64/bin/java");
    std::fwrite(head.data(), 1, head.size(), out);
    // A fixed seed makes every run write the same file; each step keeps the state's upper bits and
    // takes them modulo below, giving values in [0, below).
    std::uint64_t seed = 12345;
    auto next = [&seed](std::uint64_t below) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::int64_t>((seed >> 33) % below);
    };
    SampleRecord r;
    r.time = 1772841902;
    r.memUsage = 800'000'000;
    r.pageFileUsage = 900'000'000;
    std::vector<char> line(kLogLineMax);
    for (std::int64_t i = 0; i < rows; ++i) {
        r.time += 1;
        r.cpuKernel = static_cast<std::int32_t>(next(30));
        r.cpuUser = static_cast<std::int32_t>(next(70));
        r.cpuKernelSeconds += static_cast<double>(r.cpuKernel) / 100;
        r.cpuUserSeconds += static_cast<double>(r.cpuUser) / 100;
        // A random walk: next(2001) - 1000 lies in [-1000, 1000], so usage moves by up to
        // 4,096,000 bytes a row, in steps of 4096.
        r.memUsage += (next(2001) - 1000) * 4096;
        r.memPeak = std::max(r.memPeak, r.memUsage);
        // Deltas are measured from the starting figures set before the loop.
        r.memDeltaUsage = r.memUsage - 800'000'000;
        r.memDeltaPeak = r.memPeak - 800'000'000;
        r.pageFileUsage += (next(2001) - 1000) * 4096;
        r.pageFilePeak = std::max(r.pageFilePeak, r.pageFileUsage);
        r.pageFileDeltaUsage = r.pageFileUsage - 900'000'000;
        r.pageFileDeltaPeak = r.pageFilePeak - 900'000'000;
        // I/O counts only grow, as running totals do.
        r.ioDeltaRead += next(1 << 20);
        r.ioDeltaWrite += next(1 << 18);
        r.ioDeltaOther += next(1 << 12);
        r.ioRead = 5'000'000'000 + r.ioDeltaRead;
        r.ioWrite = 700'000'000 + r.ioDeltaWrite;
        r.ioOther = 3'000'000 + r.ioDeltaOther;
        r.perfCpu = static_cast<double>(next(10000)) / 100;
        r.perfCpuKernel = r.perfCpu / 4;
        r.perfDiskRead = static_cast<double>(next(50'000'000));
        r.perfDiskWrite = static_cast<double>(next(20'000'000));
        r.perfDiskActive = static_cast<double>(next(1000)) / 10;
        r.perfPhysMem = static_cast<double>(6000 + next(2000));
        r.perfPageFile = static_cast<double>(9000 + next(500));
        r.perfPagesIn = static_cast<double>(next(100000)) / 100;
        r.perfPagesOut = static_cast<double>(next(10000)) / 100;
        // Rows are numbered from 1.
        const std::size_t n = formatLogLine(r, static_cast<std::int32_t>(i + 1), line.data());
        std::fwrite(line.data(), 1, n, out);
    }
    std::fclose(out);
}

struct Logs {
    Logs() {
        // mkdtemp needs the trailing XXXXXX, which it replaces in place to name a new directory; a
        // failure aborts, since no benchmark could run.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnelbenchXXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        million = (dir / "week.log").string();
        small = (dir / "hours.log").string();
        // Writing happens on the first logs() call, which each benchmark makes before its timed
        // loop.
        writeLog(million, kMillion);
        writeLog(small, kTenThousand);
    }
    // Removes the directory and both logs when the static is destroyed at exit.
    ~Logs() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string million;
    std::string small;
};

// Shared by all benchmarks and created on the first call, so the logs are written once per run of
// the binary.
const Logs& logs() {
    static const Logs all;
    return all;
}

std::uint64_t fileSize(const std::string& path) {
    struct stat info {};
    // Returns 0 when stat fails.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

double residentBytes() {
    // The second field of statm is the resident page count: 25,000 pages of 4096 bytes give
    // 102,400,000 bytes. If the file cannot be read, both values stay 0.
    std::ifstream in("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Runs a program to its end with its output dropped; seconds of wall time, or -1.
double secondsToRun(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    // posix_spawn does not search PATH, so args[0] must name the program by its path; the measured
    // time includes starting the process.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // A non-zero exit, a signal or a failed spawn gives -1, which callers test with < 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// gnuplot drawing one quantity, CPU[%] over the local date and time, into a PNG of our size,
// through its fastest PNG terminal (libgd): its cairo terminal takes minutes for a million points.
double gnuplotSeconds(const std::string& log, const std::string& png) {
    // Columns are tab-separated; skip 3 passes over the file's first three lines, and column 3 is
    // plotted against column 2, read as a date and time.
    const std::string script = "set terminal png size " + std::to_string(kWidth) + "," +
                               std::to_string(kHeight) + "; set output '" + png +
                               "'; set datafile separator '\\t'; set xdata time;"
                               " set timefmt '%Y/%m/%d %H:%M:%S'; plot '" +
                               log + "' skip 3 using 2:3 with lines title 'CPU[%]'";
    return secondsToRun({GNUPLOT_PATH, "-e", script});
}

void draw(const LogTable& table, const chart::ChartView& view, cairo_surface_t* surface) {
    // Makes a fresh context per frame; the flush makes cairo finish drawing to the surface before
    // the caller's clock stops.
    cairo_t* cr = cairo_create(surface);
    chart::drawChart(cr, kWidth, kHeight, table, view, chart::lightLook());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// Indices of the two quantities shown in each view, passed to wholeLogView.
constexpr std::size_t kCpu = 2;
constexpr std::size_t kMemory = 8;

void BM_OpenedLogMemory(benchmark::State& state) {
    const std::string& path = logs().million;
    for (auto _ : state) {
        // Returning freed heap to the system before each reading keeps the difference to memory
        // the table still holds; table stays alive until after the second reading.
        malloc_trim(0);
        const double before = residentBytes();
        std::optional<LogTable> table = readLogFile(path).table;
        malloc_trim(0);
        const double after = residentBytes();
        if (!table || table->rows() != kMillion) {
            state.SkipWithError("the log did not open whole");
            return;
        }
        state.counters["addedMiB"] = (after - before) / 1048576;
        // Added bytes over file size: 60 MiB kept for a 120 MiB file gives 0.5, the most its
        // budget allows.
        state.counters["ratio"] = (after - before) / static_cast<double>(fileSize(path));
        state.counters["fileMiB"] = static_cast<double>(fileSize(path)) / 1048576;
    }
}
BENCHMARK(BM_OpenedLogMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The log opened and its whole time drawn, against gnuplot drawing one of its quantities.
void BM_OpenToFirstViewAgainstGnuplot(benchmark::State& state) {
    const std::string& path = logs().million;
    const std::string png = (logs().dir / "gnuplot.png").string();
    // One surface, made outside the timed loop, is reused by every iteration.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        // Our time covers reading and drawing; gnuplot's run is timed apart, though the
        // benchmark's own clock includes both.
        const auto start = std::chrono::steady_clock::now();
        std::optional<LogTable> table = readLogFile(path).table;
        if (!table) {
            state.SkipWithError("the log did not open");
            break;
        }
        draw(*table, chart::wholeLogView(*table, {kCpu, kMemory}), surface);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ours += took.count();
        const double gnuplot = gnuplotSeconds(path, png);
        if (gnuplot < 0) {
            state.SkipWithError("gnuplot failed");
            break;
        }
        theirs += gnuplot;
    }
    cairo_surface_destroy(surface);
    state.counters["oursS"] = ours / static_cast<double>(state.iterations());
    state.counters["gnuplotS"] = theirs / static_cast<double>(state.iterations());
    // The ratio of the totals equals the ratio of the per-iteration means above.
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_OpenToFirstViewAgainstGnuplot)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PlotAgainstGnuplot(benchmark::State& state) {
    const std::string& path = logs().million;
    const std::string png = (logs().dir / "plot.png").string();
    const std::string theirPng = (logs().dir / "gnuplot.png").string();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        // Both sides run as whole processes, so each time includes start-up as well as reading and
        // drawing.
        const double plot =
            secondsToRun({TARNEL_PROGRAM_PATH, "plot", path, "--out", png, "--show", "CPU",
                          "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)});
        const double gnuplot = gnuplotSeconds(path, theirPng);
        if (plot < 0 || gnuplot < 0) {
            state.SkipWithError("a plot failed");
            break;
        }
        ours += plot;
        theirs += gnuplot;
    }
    state.counters["oursS"] = ours / static_cast<double>(state.iterations());
    state.counters["gnuplotS"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_PlotAgainstGnuplot)->Unit(benchmark::kMillisecond)->Iterations(2);

// One frame after a zoom to the middle half and one after a pan by a tenth, at the log's size.
void BM_RedrawAfterZoomAndPan(benchmark::State& state) {
    // range(0) picks the log: 1,000,000 rows or 10,000.
    const std::string& path = state.range(0) == kMillion ? logs().million : logs().small;
    // Reading the log and building the views happen before the loop, so only the two frames are
    // timed.
    const std::optional<LogTable> table = readLogFile(path).table;
    if (!table) {
        state.SkipWithError("the log did not open");
        return;
    }
    const chart::ChartView whole = chart::wholeLogView(*table, {kCpu, kMemory});
    // With a whole view from 0 to 1,000,000 ms, the zoom gives 250,000 to 750,000, and the pan by
    // span / 20 = 50,000 gives 300,000 to 800,000, a tenth of the zoomed width.
    const std::int64_t span = whole.toMs - whole.fromMs;
    chart::ChartView zoomed = whole;
    zoomed.fromMs = whole.fromMs + span / 4;
    zoomed.toMs = whole.toMs - span / 4;
    chart::ChartView panned = zoomed;
    panned.fromMs += span / 20;
    panned.toMs += span / 20;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        draw(*table, zoomed, surface);
        draw(*table, panned, surface);
    }
    cairo_surface_destroy(surface);
}
// Each argument becomes its own run, recorded as BM_RedrawAfterZoomAndPan/10000 and
// BM_RedrawAfterZoomAndPan/1000000, the names the redraw budget reads.
BENCHMARK(BM_RedrawAfterZoomAndPan)
    ->Arg(kTenThousand)
    ->Arg(kMillion)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// These registrations run during static initialization, before main; registerBudget returns true,
// so && runs every call. Each limit is on a ratio, so 0.5 asks for at most half of the other
// side's figure.
const bool registered =
    bench::registerBudget({"open 1,000,000 rows to a first full view vs gnuplot", "x", 0.5,
                           [](const bench::Results& r) {
                               return r.counter("BM_OpenToFirstViewAgainstGnuplot", "ratio");
                           }}) &&
    bench::registerBudget({"redraw after zoom and pan, 1,000,000 vs 10,000 rows", "x", 1.5,
                           [](const bench::Results& r) {
                               // Divides the two runs' times: a limit of 1.5 lets 100 times the
                               // rows take at most half again as long to redraw.
                               return r.nsPerIteration("BM_RedrawAfterZoomAndPan/1000000") /
                                      r.nsPerIteration("BM_RedrawAfterZoomAndPan/10000");
                           }}) &&
    bench::registerBudget(
        {"resident memory of an open 1,000,000-row log vs its size", "x", 0.5,
         [](const bench::Results& r) { return r.counter("BM_OpenedLogMemory", "ratio"); }}) &&
    bench::registerBudget(
        {"tarnel plot of 1,000,000 rows vs gnuplot", "x", 0.5,
         [](const bench::Results& r) { return r.counter("BM_PlotAgainstGnuplot", "ratio"); }});

}  // namespace
}  // namespace tarnel
