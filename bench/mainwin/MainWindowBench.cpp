// The main window on the real platform: one machine refresh, start-up to the first painted
// window, and the program's own processor time while it watches a process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/main/CTarnelDlg.h"
#include "app/processlist/ProcessListView.h"
#include "bench/BenchBudget.h"
#include "bench/BenchWindow.h"
#include "controls/CMonGauge.h"
#include "controls/CMonGraph.h"
#include "controls/CMonLamp.h"
#include "engine/watch/ProcessReading.h"
#include "platform/linux/LinuxPlatform.h"
#include "res/Resource.h"

namespace tarnel {
namespace {

using bench::startToolkit;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class LoopStopper : public wxTimer {
  public:
    explicit LoopStopper(wxEventLoopBase& loop) : loop_(loop) {}
    void Notify() override { loop_.Exit(); }

  private:
    wxEventLoopBase& loop_;
};

// Runs an event loop for a while, serving timers and paints as the program's own loop would.
void runEventLoop(std::chrono::milliseconds duration) {
    wxGUIEventLoop loop;
    LoopStopper stop(loop);
    stop.StartOnce(static_cast<int>(duration.count()));
    loop.Run();
}

struct Window {
    LinuxPlatform platform;
    Settings settings;
    CTarnelDlg* dialog = nullptr;

    Window() {
        startToolkit();
        settings.trayIcon = 0;
        dialog = new CTarnelDlg(platform, settings);
    }
    // At once, while the platform it reads still exists.
    ~Window() { delete dialog; }
};

void BM_MachineRefresh(benchmark::State& state) {
    Window window;
    window.dialog->Show();
    runEventLoop(std::chrono::milliseconds(300));
    window.dialog->OnMachineRefresh();  // the clock's first measurement may wait once
    for (auto _ : state) {
        window.dialog->OnMachineRefresh();
    }
}
BENCHMARK(BM_MachineRefresh)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The same when every gauge and lamp has to be drawn again: between refreshes each is made to
// show something the refresh will not show.
void BM_MachineRefreshRedrawing(benchmark::State& state) {
    Window window;
    CTarnelDlg& dialog = *window.dialog;
    dialog.Show();
    runEventLoop(std::chrono::milliseconds(300));
    dialog.OnMachineRefresh();
    for (auto _ : state) {
        state.PauseTiming();
        for (const int id : {res::IDC_CPU_GAUGE, res::IDC_PAGEFILE_GAUGE, res::IDC_PHYS_MEM_GAUGE,
                             res::IDC_DISK_ACTIVE_GAUGE}) {
            dialog.ControlAs<CMonGauge>(id)->ShowValue(-1);
        }
        for (const int id : {res::IDC_DISK_READ_LAMP, res::IDC_DISK_WRITE_LAMP,
                             res::IDC_PAGES_IN_LAMP, res::IDC_PAGES_OUT_LAMP}) {
            dialog.ControlAs<CMonLamp>(id)->ShowColour(Rgb{1, 2, 3});
        }
        state.ResumeTiming();
        dialog.OnMachineRefresh();
    }
}
BENCHMARK(BM_MachineRefreshRedrawing)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_StartUpToFirstPaint(benchmark::State& state) {
    startToolkit();
    for (auto _ : state) {
        LinuxPlatform platform;
        Settings settings;
        settings.trayIcon = 0;
        auto* dialog = new CTarnelDlg(platform, settings);
        dialog->Show();
        while (!dialog->Graph().IsInitialized()) {
            wxTheApp->Yield(true);
        }
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// A process whose figures change at every tick of a 100 ms watch: it burns a little processor
// time and writes a little, twenty times a second.
pid_t startBusyChild() {
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) {
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe in the child of a threaded process.
        static const char block[4096] = {};
        const auto cpuNs = [] {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
        };
        for (;;) {
            const long long until = cpuNs() + 1'000'000;
            while (cpuNs() < until) {
            }
            [[maybe_unused]] const ssize_t written = write(sink, block, sizeof block);
            const timespec pause{0, 50'000'000};
            nanosleep(&pause, nullptr);
        }
    }
    close(sink);
    return child > 0 ? child : 0;
}

void stopChild(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The program's processor time over a minute of its event loop, in % of one core.
double cpuPercentOverAMinute() {
    const double before = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    runEventLoop(std::chrono::seconds(60));
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
    return 100.0 * (cpuSeconds() - before) / wall.count();
}

// The window's processor time over a minute of a 100 ms watch of a busy process with the
// once-a-second refresh; none, with the benchmark's error set, when the watch did not run.
std::optional<double> busyWatchCost(benchmark::State& state, Window& window) {
    const pid_t child = startBusyChild();
    if (child == 0) {
        state.SkipWithError("cannot start the watched process");
        return std::nullopt;
    }
    CTarnelDlg& dialog = *window.dialog;
    dialog.Show();
    wxCommandEvent update(wxEVT_BUTTON, res::IDC_LIST_UPDATE);
    dialog.ProcessWindowEvent(update);
    ProcessListView& list = dialog.ProcessList();
    for (long row = 0; row < list.rowCount(); ++row) {
        if (list.rowPid(row) == static_cast<std::uint32_t>(child)) {
            list.selectRow(row);
        }
    }
    dialog.ControlAs<wxSpinCtrl>(res::IDC_CYCLE)->SetValue(100);
    wxCommandEvent start(wxEVT_BUTTON, res::IDC_START);
    dialog.ProcessWindowEvent(start);
    const bool watching = dialog.GetWatch().state().running;
    runEventLoop(std::chrono::seconds(2));
    double percent = 0;
    for (auto _ : state) {
        percent = cpuPercentOverAMinute();
    }
    stopChild(child);
    if (!watching || dialog.History().position() == 0) {
        state.SkipWithError("the watch did not run");
        return std::nullopt;
    }
    return percent;
}

void BM_RunningCost(benchmark::State& state) {
    Window window;
    if (const auto percent = busyWatchCost(state, window)) {
        state.counters["cpu_percent"] = *percent;
    }
}
BENCHMARK(BM_RunningCost)->Unit(benchmark::kSecond)->Iterations(1);

// What the running cost cannot go below: the shown window with its refresh and a 100 ms timer of
// the toolkit that does nothing (0), or only the tick's reading of the process (1).
void BM_RunningCostFloor(benchmark::State& state) {
    Window window;
    const pid_t child = startBusyChild();
    if (child == 0) {
        state.SkipWithError("cannot start the watched process");
        return;
    }
    window.dialog->Show();
    const bool reads = state.range(0) == 1;
    ModulePath module;
    ProcessSample sample;
    ProcessIdentity process{static_cast<std::uint32_t>(child)};
    ProcessRef ref;
    bool readAll = true;
    wxTimer tick;
    tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (reads) {
            readAll = readProcessSample(window.platform, process, ref, module, sample) && readAll;
        }
    });
    tick.Start(100);
    runEventLoop(std::chrono::seconds(2));
    double percent = 0;
    for (auto _ : state) {
        percent = cpuPercentOverAMinute();
    }
    tick.Stop();
    stopChild(child);
    if (!readAll) {
        state.SkipWithError("the process could not be read");
        return;
    }
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_RunningCostFloor)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

const bool kRefreshBudget =
    bench::registerBudget({"one machine refresh", "us", 2000.0, [](const bench::Results& r) {
                               return r.nsPerIteration("BM_MachineRefresh") / 1000.0;
                           }});
const bool kRedrawingRefreshBudget =
    bench::registerBudget({"one machine refresh, every gauge and lamp redrawn", "us", 2000.0,
                           [](const bench::Results& r) {
                               return r.nsPerIteration("BM_MachineRefreshRedrawing") / 1000.0;
                           }});
const bool kStartUpBudget = bench::registerBudget(
    {"start-up to the first painted window", "ms", 1000.0,
     [](const bench::Results& r) { return r.nsPerIteration("BM_StartUpToFirstPaint") / 1e6; }});
const bool kRunningBudget = bench::registerBudget(
    {"running cost of a 100 ms watch / its floor", "x", 1.3, [](const bench::Results& r) {
         return r.counter("BM_RunningCost", "cpu_percent") /
                r.counter("BM_RunningCostFloor/1", "cpu_percent");
     }});

}  // namespace
}  // namespace tarnel
