// The headless record: its processor time per sample against the least sampler watching the same
// process side by side, and its resident memory over a long streamed record; the record of a tree
// against pidstat watching the same processes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchBudget.h"
#include "bench/InTurns.h"
#include "platform/files/OutputFile.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "record/Recorder.h"
#include "tests/helpers/ProcStat.h"
#include "tests/record/ScriptedRecordClock.h"

extern char** environ;

namespace tarnel {
namespace {

using namespace std::chrono_literals;

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnelbenchXXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

double residentMiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The log as the program streams it, noting the resident memory after row 1000 and the last.
class MeasuredLog final : public record::LineSink {
  public:
    MeasuredLog(OutputFile& file, std::int64_t rows) : file_(file), rows_(rows) {}

    double afterThousand = 0;
    double afterLast = 0;

    record::Written write(std::string_view text) override {
        file_.append(text);
        if (!file_.flushNow()) {
            return record::Written::Failed;
        }
        if (++written_ == 1000) {
            afterThousand = residentMiB();
        } else if (written_ == rows_) {
            afterLast = residentMiB();
        }
        return record::Written::Done;
    }
    std::string failure() const override { return "the log could not be written"; }

  private:
    OutputFile& file_;
    std::int64_t rows_;
    std::int64_t written_ = 0;
};

void BM_StreamedRecordMemory(benchmark::State& state) {
    constexpr std::int64_t kSamples = 100000;
    for (auto _ : state) {
        ScratchFolder folder;
        ScriptedPlatform platform;
        ScriptedPlatform::Process& target = platform.addProcess(4242, "/usr/sbin/server");
        target.figures.resident = 50'000'000;
        target.onSample = [](ScriptedPlatform::Process& p) {
            p.figures.userNs += 2'000'000;
            p.figures.readBytes += 4096;
            p.figures.resident += 4096;
        };
        record::ScriptedRecordClock clock(platform);
        OutputFile file(folder.file("long.log"));
        MeasuredLog log(file, kSamples);
        record::RecordOptions options;
        options.pid = 4242;
        options.cycleMs = 100;
        options.count = kSamples;
        const record::RecordOutcome outcome =
            record::Recorder(platform, clock, options, &log, nullptr).run();
        if (outcome.samples != kSamples || !file.finish().ok()) {
            state.SkipWithError("the record did not stream every sample");
            return;
        }
        state.counters["growthMiB"] = log.afterLast - log.afterThousand;
    }
}
BENCHMARK(BM_StreamedRecordMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A started program, killed and reaped at the end.
class Started {
  public:
    Started(std::vector<std::string> args, bool quiet) {
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    explicit Started(pid_t pid) : pid_(pid > 0 ? pid : 0) {}
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // Nanoseconds the process has run on a processor, from the scheduler's own account.
    double cpuNs() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
        double ns = 0;
        in >> ns;
        return ns;
    }

  private:
    pid_t pid_ = 0;
};

// Every number of a file's text, in order, into numbers; how many there were.
std::size_t numbersOf(const char* text, std::size_t size, std::span<std::int64_t> numbers) {
    std::size_t n = 0;
    const char* const end = text + size;
    for (const char* p = text; p < end && n < numbers.size();) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        p = std::from_chars(p, end, numbers[n++]).ptr;
    }
    return n;
}

enum class Sampler {
    // One timed wake, the executable's link, the process's stat, io and status through files kept
    // open, and a fixed row appended to a log.
    Least,
    // The least that makes the row's figures too: the same, the machine's /proc/stat, diskstats,
    // meminfo and vmstat once a second as the record reads them, the files' numbers read by
    // std::from_chars and the row's local date and time and 37 numbers written by std::to_chars.
    Floor,
};

// A sampler in a child of its own, so that its processor time is measured as the record's is.
pid_t startSampler(pid_t target, const std::string& log, Sampler kind) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    char folder[32];
    std::snprintf(folder, sizeof folder, "/proc/%d", static_cast<int>(target));
    const int dir = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::array<int, 3> files{::openat(dir, "stat", O_RDONLY | O_CLOEXEC),
                                   ::openat(dir, "io", O_RDONLY | O_CLOEXEC),
                                   ::openat(dir, "status", O_RDONLY | O_CLOEXEC)};
    const std::array<int, 4> machineFiles{::open("/proc/stat", O_RDONLY | O_CLOEXEC),
                                          ::open("/proc/diskstats", O_RDONLY | O_CLOEXEC),
                                          ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC),
                                          ::open("/proc/vmstat", O_RDONLY | O_CLOEXEC)};
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    std::array<char, 8192> buffer{};
    std::array<std::int64_t, 512> numbers{};
    std::array<char, 1024> row{};
    std::size_t rowSize = 240;  // about a row of the watch log
    std::fill_n(row.begin(), rowSize - 2, '0');
    row[rowSize - 2] = '\r';
    row[rowSize - 1] = '\n';
    // The process's files in 4 KiB, as the least sampler always read them; vmstat takes more.
    const auto readAll = [&](const auto& fds, std::size_t room) {
        std::int64_t sum = 0;
        for (const int fd : fds) {
            const ssize_t n = ::pread(fd, buffer.data(), room, 0);
            if (n < 0) {
                _exit(1);
            }
            if (kind == Sampler::Floor) {
                const std::size_t found =
                    numbersOf(buffer.data(), static_cast<std::size_t>(n), numbers);
                sum += found > 0 ? numbers[found - 1] : 0;
            }
        }
        return sum;
    };
    std::int64_t machine = 0;
    for (int cycle = 0;; ++cycle) {
        const timespec wait{0, 100'000'000};
        ::ppoll(nullptr, 0, &wait, nullptr);
        if (::readlinkat(dir, "exe", buffer.data(), buffer.size()) < 0) {
            _exit(1);
        }
        const std::int64_t process = readAll(files, 4096);
        if (kind == Sampler::Floor) {
            if (cycle % 10 == 0) {
                machine = readAll(machineFiles, buffer.size());
            }
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char* p = row.data();
            char* const end = row.data() + row.size();
            for (const int v : {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec}) {
                p = std::to_chars(p, end, v).ptr;
                *p++ = ' ';
            }
            for (std::int64_t i = 0; i < 31; ++i) {
                p = std::to_chars(p, end, numbers[static_cast<std::size_t>(i)] + process + machine)
                        .ptr;
                *p++ = '\t';
            }
            *p++ = '\r';
            *p++ = '\n';
            rowSize = static_cast<std::size_t>(p - row.data());
        }
        if (::write(out, row.data(), rowSize) < 0) {
            _exit(1);
        }
    }
}

std::int64_t linesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

// A sampler's processor time over a stretch, divided by the rows it wrote in it.
class PerSample {
  public:
    PerSample(const Started& sampler, std::string log) : sampler_(sampler), log_(std::move(log)) {}

    void start() {
        cpu_ = sampler_.cpuNs();
        rows_ = linesIn(log_);
    }
    // NaN when it wrote no row.
    double stop() const {
        const std::int64_t rows = linesIn(log_) - rows_;
        return rows > 0 && rows_ >= 3 ? (sampler_.cpuNs() - cpu_) / static_cast<double>(rows)
                                      : std::nan("");
    }

  private:
    const Started& sampler_;
    std::string log_;
    double cpu_ = 0;
    std::int64_t rows_ = 0;
};

// The record, the least sampler and the floor sampler watching the same idle process, in turns:
// each alone for a stretch, the others held by SIGSTOP. Watching at once, which of them woke first
// after the processor idled weighed on its cost, so that two identical samplers differed by up to
// two times. The medians of the rounds' ratios are reported.
void BM_RecordBesideLeastSampler(benchmark::State& state) {
    ScratchFolder folder;
    const std::string log = folder.file("watch.log");
    Started target({"/bin/sleep", "600"}, true);
    const std::string pid = std::to_string(target.pid());
    Started tarnel(
        {TARNEL_PROGRAM_PATH, "record", "--quiet", "--cycle", "100", "--pid", pid, "--out", log},
        true);
    Started least(startSampler(target.pid(), folder.file("least.log"), Sampler::Least));
    Started floor(startSampler(target.pid(), folder.file("floor.log"), Sampler::Floor));
    if (target.pid() == 0 || tarnel.pid() == 0 || least.pid() == 0 || floor.pid() == 0) {
        state.SkipWithError("a program could not be started");
        return;
    }
    std::this_thread::sleep_for(1500ms);
    std::array<const Started*, 3> samplers{&tarnel, &least, &floor};
    std::array<PerSample, 3> perSample{PerSample(tarnel, log),
                                       PerSample(least, folder.file("least.log")),
                                       PerSample(floor, folder.file("floor.log"))};
    std::array<std::vector<double>, 3> us;
    std::vector<double> ratios;
    std::vector<double> floorRatios;
    for (auto _ : state) {
        std::array<double, 3> ns{};
        for (std::size_t i = 0; i < samplers.size(); ++i) {
            for (const Started* other : samplers) {
                ::kill(other->pid(), other == samplers[i] ? SIGCONT : SIGSTOP);
            }
            // Past the sample a held sampler takes at once when let go.
            std::this_thread::sleep_for(250ms);
            perSample[i].start();
            std::this_thread::sleep_for(1500ms);
            ns[i] = perSample[i].stop();
            us[i].push_back(ns[i] / 1000);
        }
        if (std::isnan(ns[0] + ns[1] + ns[2])) {
            state.SkipWithError("a sampler took no samples");
            break;
        }
        ratios.push_back(ns[0] / ns[1]);
        floorRatios.push_back(ns[2] / ns[1]);
    }
    for (const Started* sampler : samplers) {
        ::kill(sampler->pid(), SIGCONT);
    }
    if (ratios.empty()) {
        return;
    }
    state.counters["tarnelUs"] = bench::median(us[0]);
    state.counters["leastUs"] = bench::median(us[1]);
    state.counters["floorUs"] = bench::median(us[2]);
    state.counters["ratio"] = bench::median(ratios);
    state.counters["floorRatio"] = bench::median(floorRatios);
}
BENCHMARK(BM_RecordBesideLeastSampler)->Unit(benchmark::kSecond)->Iterations(15);

// A tree of n processes, all idle: a root and n - 1 children of it. Killed with its group.
pid_t startIdleTree(int n) {
    const pid_t root = fork();
    if (root != 0) {
        return root;
    }
    ::setpgid(0, 0);
    for (int i = 1; i < n; ++i) {
        if (fork() == 0) {
            for (;;) {
                ::pause();
            }
        }
    }
    for (;;) {
        ::pause();
    }
}

// The ids of the tree's members as pidstat takes them, once all have started.
std::string treeMembers(pid_t root, int n) {
    for (int wait = 0; wait < 100; ++wait) {
        std::string ids = std::to_string(root);
        int found = 1;
        test::forEachProcessStat([&](pid_t pid, std::istream& fields) {
            char state = 0;
            pid_t parent = 0;
            if (fields >> state >> parent && parent == root) {
                ids += ',';
                ids += std::to_string(pid);
                ++found;
            }
        });
        if (found == n) {
            return ids;
        }
        std::this_thread::sleep_for(50ms);
    }
    return "";
}

std::int64_t matchingLines(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::int64_t n = 0;
    for (std::string line; std::getline(in, line);) {
        n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// A tree of 200 processes: the record of it as one, every 100 ms, against pidstat reporting the
// same 200 processes' processor, memory and disk figures (once a second, the shortest interval it
// takes), each one's processor time divided by the samples it took while both ran.
void BM_TreeRecordBesidePidstat(benchmark::State& state) {
    constexpr int kMembers = 200;
    for (auto _ : state) {
        ScratchFolder folder;
        const std::string log = folder.file("tree.log");
        const std::string pidstatOut = folder.file("pidstat.txt");
        const pid_t root = startIdleTree(kMembers);
        const std::string members = root > 0 ? treeMembers(root, kMembers) : "";
        if (members.empty()) {
            if (root > 0) {
                kill(-root, SIGKILL);
                waitpid(root, nullptr, 0);
            }
            state.SkipWithError("the tree could not be started");
            return;
        }
        Started tarnel({TARNEL_PROGRAM_PATH, "record", "--tree", "--quiet", "--cycle", "100",
                        "--pid", std::to_string(root), "--out", log},
                       true);
        Started pidstat(
            {"/bin/sh", "-c", "exec pidstat -u -r -d -p " + members + " 1 > " + pidstatOut}, true);
        std::this_thread::sleep_for(3s);
        const double tarnel0 = tarnel.cpuNs();
        const double pidstat0 = pidstat.cpuNs();
        const std::int64_t rows0 = linesIn(log);
        const std::int64_t reports0 = matchingLines(pidstatOut, "%usr");
        std::this_thread::sleep_for(10s);
        const double tarnel1 = tarnel.cpuNs();
        const double pidstat1 = pidstat.cpuNs();
        const std::int64_t rows1 = linesIn(log);
        const std::int64_t reports1 = matchingLines(pidstatOut, "%usr");
        kill(-root, SIGKILL);
        waitpid(root, nullptr, 0);
        if (rows1 <= rows0 || reports1 <= reports0) {
            state.SkipWithError("a sampler took no samples");
            return;
        }
        const double tarnelPerSample = (tarnel1 - tarnel0) / static_cast<double>(rows1 - rows0);
        const double pidstatPerSample =
            (pidstat1 - pidstat0) / static_cast<double>(reports1 - reports0);
        state.counters["tarnelUs"] = tarnelPerSample / 1000;
        state.counters["pidstatUs"] = pidstatPerSample / 1000;
        state.counters["ratio"] = tarnelPerSample / pidstatPerSample;
    }
}
BENCHMARK(BM_TreeRecordBesidePidstat)->Unit(benchmark::kSecond)->Iterations(1);

const bool registered =
    bench::registerBudget(
        {"record per sample / least sampler", "x", 1.2,
         [](const bench::Results& r) { return r.counter("BM_RecordBesideLeastSampler", "ratio"); },
         [](const bench::Results& r) {
             return r.counter("BM_RecordBesideLeastSampler", "floorRatio");
         }}) &&
    bench::registerBudget({"record resident memory growth, sample 1000 to 100000", "MiB", 1.0,
                           [](const bench::Results& r) {
                               return r.counter("BM_StreamedRecordMemory", "growthMiB");
                           }}) &&
    bench::registerBudget(
        {"tree of 200 per sample / pidstat per sample", "x", 0.5,
         [](const bench::Results& r) { return r.counter("BM_TreeRecordBesidePidstat", "ratio"); }});

}  // namespace
}  // namespace tarnel
