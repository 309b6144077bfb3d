// List Update over every running process: the data collection alone per process against `ps`
// listing the same processes with the same kind of figures, and the whole List Update into a shown
// list on a machine crowded with 1,200 more sleeping processes against the least /proc reads of
// its two passes.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/processlist/ProcessListView.h"
#include "app/processlist/ProcessRows.h"
#include "bench/BenchBudget.h"
#include "bench/BenchWindow.h"
#include "bench/InTurns.h"
#include "platform/linux/LinuxPlatform.h"

extern char** environ;

namespace tarnel {
namespace {

void BM_ListUpdate(benchmark::State& state) {
    LinuxPlatform platform;
    const std::uint32_t processors = platform.processorCount();
    // Every update but the first measures from the one before.
    CpuBaseline since;
    collectProcessRows(platform, processors, since);
    for (auto _ : state) {
        const std::vector<ProcessRow> rows = collectProcessRows(platform, processors, since).rows;
        benchmark::DoNotOptimize(rows.data());
    }
    std::vector<std::uint32_t> ids;
    platform.processIds(ids);
    state.counters["processes"] = static_cast<double>(std::min(ids.size(), kMaxProcesses));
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

// 1,200 sleeping processes beside the machine's own, for the rest of the run.
class Crowd {
  public:
    static constexpr int kSize = 1200;
    static bool ready() {
        static const Crowd crowd;
        return crowd.children_.size() == kSize;
    }

  private:
    Crowd() {
        char path[] = "/bin/sleep";
        char seconds[] = "600";
        char* argv[] = {path, seconds, nullptr};
        for (int i = 0; i < kSize; ++i) {
            pid_t child = 0;
            if (posix_spawn(&child, path, nullptr, nullptr, argv, environ) != 0) {
                break;
            }
            children_.push_back(child);
        }
    }
    ~Crowd() {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
        }
        for (const pid_t child : children_) {
            waitpid(child, nullptr, 0);
        }
    }
    std::vector<pid_t> children_;
};

wxFrame& shownFrame() {
    static wxFrame* frame = [] {
        bench::startToolkit();
        auto* f = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(700, 400));
        f->Show();
        return f;
    }();
    return *frame;
}

// The least any List Update of two passes must ask of the system when it keeps nothing open
// between updates: for the first thousand processes, the executable's link and stat in the first
// pass; the link, stat, io and status in the second; each file opened, read and closed by its
// full name. No handles, no checks, no list.
std::size_t readWhole(const char* path, std::array<char, 4096>& buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t leastProcReads(std::vector<unsigned>& pids, std::array<char, 4096>& buffer) {
    pids.clear();
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])) != 0 &&
                pids.size() < kMaxProcesses) {
                pids.push_back(static_cast<unsigned>(std::atoi(entry->d_name)));
            }
        }
        ::closedir(proc);
    }
    std::size_t bytes = 0;
    for (const bool second : {false, true}) {
        for (const unsigned pid : pids) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%u/exe", pid);
            if (::readlink(path, buffer.data(), buffer.size()) <= 0) {
                continue;
            }
            std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
            bytes += readWhole(path, buffer);
            if (second) {
                std::snprintf(path, sizeof path, "/proc/%u/io", pid);
                bytes += readWhole(path, buffer);
                std::snprintf(path, sizeof path, "/proc/%u/status", pid);
                bytes += readWhole(path, buffer);
            }
        }
    }
    return bytes;
}

// From the button to the list painted with the new rows, in the last order (by name), in turns
// with the least reads.
void BM_CrowdedListUpdateAgainstProcReads(benchmark::State& state) {
    if (!Crowd::ready()) {
        state.SkipWithError("cannot start the sleeping processes");
        return;
    }
    wxFrame& frame = shownFrame();
    auto* control = new wxDataViewCtrl(&frame, 1009, wxPoint(0, 0), wxSize(680, 360),
                                       wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
    LinuxPlatform platform;
    const std::uint32_t processors = platform.processorCount();
    auto view = std::make_unique<ProcessListView>(*control, platform);
    view->OnListUpdate(processors);
    view->OnListColumnClick(kColumnName);
    std::vector<unsigned> pids;
    std::array<char, 4096> buffer{};
    std::size_t bytes = 0;
    bench::Turns turns;
    const auto listUpdate = [&] {
        view->OnListUpdate(processors);
        control->Update();
        wxTheApp->Yield(true);
        return true;
    };
    const auto reads = [&] {
        bytes += leastProcReads(pids, buffer);
        return true;
    };
    if (bench::timeInTurns(state, turns, listUpdate, reads)) {
        turns.report(state, "listUpdateMs", "procReadsMs", 1e3);
        state.counters["rows"] = view->rowCount();
    }
    benchmark::DoNotOptimize(bytes);
    view.reset();
    control->Destroy();
}
BENCHMARK(BM_CrowdedListUpdateAgainstProcReads)->Unit(benchmark::kMillisecond)->Iterations(30);

double nsPerProcess(const bench::Results& r, const char* benchmark) {
    return r.nsPerIteration(benchmark) / r.counter(benchmark, "processes");
}

const bool kPerProcessBudget = bench::registerBudget(
    {"list update per process / ps per process", "x", 1.0, [](const bench::Results& results) {
         return nsPerProcess(results, "BM_ListUpdate") / nsPerProcess(results, "BM_Ps");
     }});
const bool kCrowdedBudget = bench::registerBudget(
    {"List Update / least /proc reads", "x", 1.3, [](const bench::Results& r) {
         return r.counter("BM_CrowdedListUpdateAgainstProcReads", "ratio");
     }});

}  // namespace
}  // namespace tarnel
