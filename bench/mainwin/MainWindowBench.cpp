// The main window on the real platform: one machine refresh, start-up to the first painted
// window, and the program's own processor time while it watches a process against a bare GTK
// window watching the same process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "app/main/CTarnelDlg.h"
#include "app/processlist/ProcessListView.h"
#include "bench/BenchBudget.h"
#include "bench/BenchWindow.h"
#include "bench/InTurns.h"
#include "controls/CMonGauge.h"
#include "controls/CMonGraph.h"
#include "controls/CMonLamp.h"
#include "platform/linux/LinuxPlatform.h"
#include "res/Resource.h"

extern char** environ;

namespace tarnel {
namespace {

using bench::startToolkit;

// The processor time a process has had, every thread of it, from its own processor clock.
double cpuSeconds(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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

// A bare window of 14 entries and a graph watching the same process, plain GTK 3 or plain wx,
// started as its own program, killed at the end.
class BareWindow {
  public:
    BareWindow(std::string path, pid_t watched) {
        std::string entries = "14";
        std::string target = std::to_string(watched);
        char* argv[] = {path.data(), entries.data(), target.data(), nullptr};
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
        }
    }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;
    ~BareWindow() {
        if (pid_ > 0) {
            stopChild(pid_);
        }
    }
    pid_t pid() const { return pid_; }
    // Whether it still runs; one that ended is reaped.
    bool running() {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) != 0) {
            pid_ = 0;
        }
        return pid_ > 0;
    }
    // How it ended, once running() found it ended.
    std::string ending() const {
        return WIFSIGNALED(status_) ? "signal " + std::to_string(WTERMSIG(status_))
                                    : "exit " + std::to_string(WEXITSTATUS(status_));
    }

  private:
    pid_t pid_ = 0;
    int status_ = 0;
};

// The window's processor time during a 100 ms watch of a busy process with the once-a-second
// refresh, against the bare window's watching the same process, in % of one core. They run in
// turns of equal wall time, the one not measured stopped: the window's event loop is not run, the
// bare window's process is held by SIGSTOP.
void BM_RunningCostAgainstBareWindow(benchmark::State& state) {
    constexpr auto kTurn = std::chrono::seconds(5);
    Window window;
    const pid_t child = startBusyChild();
    if (child == 0) {
        state.SkipWithError("cannot start the watched process");
        return;
    }
    BareWindow bare(BARE_GTK_WINDOW, child);
    if (!bare.running()) {
        stopChild(child);
        state.SkipWithError("cannot start the bare window");
        return;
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
    // Both shown and settled, the bare window in its own process meanwhile.
    runEventLoop(std::chrono::seconds(2));
    bench::Turns turns;
    const auto percent = [](pid_t pid, auto&& turn) {
        const auto t0 = std::chrono::steady_clock::now();
        const double before = cpuSeconds(pid);
        turn();
        const double after = cpuSeconds(pid);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
        return 100.0 * (after - before) / wall.count();
    };
    for (auto _ : state) {
        kill(bare.pid(), SIGSTOP);
        const double own = percent(getpid(), [&] { runEventLoop(kTurn); });
        kill(bare.pid(), SIGCONT);
        const double other = percent(bare.pid(), [&] { std::this_thread::sleep_for(kTurn); });
        turns.add(own, other);
    }
    stopChild(child);
    if (!watching || dialog.History().position() == 0) {
        state.SkipWithError("the watch did not run");
        return;
    }
    if (!bare.running()) {
        state.SkipWithError(("the bare window ended early: " + bare.ending()).c_str());
        return;
    }
    turns.report(state, "cpu_percent", "bare_cpu_percent", 1.0);
}
BENCHMARK(BM_RunningCostAgainstBareWindow)->Unit(benchmark::kSecond)->Iterations(8);

// The floor under the running cost on this program's toolkit: the same bare window made with
// wxWidgets against the GTK one, in turns of equal wall time, the one not measured stopped.
void BM_BareWxWindowAgainstBareGtk(benchmark::State& state) {
    constexpr auto kTurn = std::chrono::seconds(5);
    const pid_t child = startBusyChild();
    if (child == 0) {
        state.SkipWithError("cannot start the watched process");
        return;
    }
    BareWindow wx(BARE_WX_WINDOW, child);
    BareWindow gtk(BARE_GTK_WINDOW, child);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bench::Turns turns;
    const auto percent = [&](BareWindow& measured, BareWindow& held) {
        kill(held.pid(), SIGSTOP);
        kill(measured.pid(), SIGCONT);
        const auto t0 = std::chrono::steady_clock::now();
        const double before = cpuSeconds(measured.pid());
        std::this_thread::sleep_for(kTurn);
        const double after = cpuSeconds(measured.pid());
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
        return 100.0 * (after - before) / wall.count();
    };
    for (auto _ : state) {
        const double wxPercent = percent(wx, gtk);
        turns.add(wxPercent, percent(gtk, wx));
    }
    kill(wx.pid(), SIGCONT);
    stopChild(child);
    if (!wx.running() || !gtk.running()) {
        state.SkipWithError(
            ("a bare window ended early: " + wx.ending() + ", " + gtk.ending()).c_str());
        return;
    }
    turns.report(state, "wx_cpu_percent", "bare_cpu_percent", 1.0);
}
BENCHMARK(BM_BareWxWindowAgainstBareGtk)->Unit(benchmark::kSecond)->Iterations(6);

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
    {"running cost of a 100 ms watch of a busy child / bare GTK window changing the same figures",
     "x", 1.0,
     [](const bench::Results& r) { return r.counter("BM_RunningCostAgainstBareWindow", "ratio"); },
     [](const bench::Results& r) { return r.counter("BM_BareWxWindowAgainstBareGtk", "ratio"); }});

}  // namespace
}  // namespace tarnel
