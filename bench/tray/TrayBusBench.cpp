// The tray icons on a session bus whose panel host runs in a process of its own: the program's
// own processor time for one update in which both items change picture and tooltip, up to the
// host having read all four changes. That is every thread of the process: the update on the main
// thread (pictures and tips chosen, four change signals sent), the bus thread's sending them and
// answering the host's four reads (two pictures of 16 KB, two tooltips), and whatever this left
// for the main loop. The host's own work is not counted; the benchmark's wait for its word adds
// a poll and a read per read.
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <poll.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdlib>
#include <ctime>

#include "app/tray/TrayIcons.h"
#include "bench/BenchBudget.h"
#include "tests/app/tray/PrivateBus.h"
#include "tests/app/tray/TestHostProcess.h"

namespace tarnel {
namespace {

void startToolkit() {
    static const bool started = [] {
        wxApp::SetInstance(new wxApp);
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    if (!started) {
        std::abort();
    }
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The host's reads as they are announced on its output; and the watcher's items, asked on a
// connection of the benchmark's own.
class HostReads {
  public:
    HostReads(const std::string& address, int readsFd) : readsFd_(readsFd) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    ~HostReads() {
        if (connection_ != nullptr) {
            g_object_unref(connection_);
        }
    }
    HostReads(const HostReads&) = delete;
    HostReads& operator=(const HostReads&) = delete;

    // How many items the host's watcher holds.
    std::size_t Registered() {
        if (connection_ == nullptr) {
            return 0;
        }
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"),
            nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        std::size_t items = 0;
        if (reply != nullptr) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            items = g_variant_n_children(value);
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        return items;
    }

    // Waits until the host has announced `reads` further reads, then runs what they left for the
    // main loop; false when ten seconds passed first. The wait itself does not run the main loop:
    // the program answers the host without it, and the benchmark's own waking stays out.
    bool Await(int reads) {
        for (int left = reads; left > 0;) {
            pollfd ready{readsFd_, POLLIN, 0};
            char bytes[64];
            const ssize_t n =
                ::poll(&ready, 1, 10000) == 1 ? ::read(readsFd_, bytes, sizeof bytes) : 0;
            if (n <= 0) {
                return false;
            }
            left -= static_cast<int>(n);
        }
        for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) {
            g_main_context_iteration(nullptr, FALSE);
        }
        return true;
    }

  private:
    int readsFd_;
    GDBusConnection* connection_ = nullptr;
};

void BM_BusIconUpdate(benchmark::State& state) {
    startToolkit();
    test::ScopedEnv noUserBus("XDG_RUNTIME_DIR", std::nullopt);
    test::PrivateBus bus;
    test::TestHostProcess host(TARNEL_SNI_TEST_HOST, bus.Address());
    if (!bus.Started() || !host.Started()) {
        state.SkipWithError("no private bus or host");
        return;
    }
    HostReads reads(bus.Address(), host.ReadsFd());
    // Waits block in the main loop, so that waiting costs no processor time; this wakes them
    // now and then to look at the clock.
    const guint wake = g_timeout_add(
        500, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    {
        TrayIcons icons(*owner, [] {});
        icons.Add();
        PerfSnapshot looks[2];
        looks[0].cpuTime = 100;
        looks[0].diskIdle = 0;
        looks[0].diskWriteRate = 3 * 1048576.0;
        looks[1].cpuTime = 0;
        looks[1].diskIdle = 100;
        const ActivityFlags flags[2] = {DiskWrite | DiskRead | PagesOut | PagesIn, 0};
        // Registered, and the host following: the first update is read in full.
        const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
        while (reads.Registered() < 2 && g_get_monotonic_time() < end) {
            g_main_context_iteration(nullptr, TRUE);
        }
        icons.Update(looks[0], flags[0]);
        if (!reads.Await(4)) {
            state.SkipWithError("the host did not read the items");
        }
        std::size_t n = 1;
        for (auto _ : state) {
            if (n == 1 && state.error_occurred()) {
                break;
            }
            const double before = cpuSeconds();
            icons.Update(looks[n % 2], flags[n % 2]);
            const bool read = reads.Await(4);
            state.SetIterationTime(cpuSeconds() - before);
            if (!read) {
                state.SkipWithError("the host stopped reading");
                break;
            }
            ++n;
        }
    }
    owner->Destroy();
    wxTheApp->ProcessIdle();
    g_source_remove(wake);
}
BENCHMARK(BM_BusIconUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

const bool kUpdateBudget = bench::registerBudget(
    {"one tray update over the bus, both items changed, host reading", "us of own processor time",
     200.0, [](const bench::Results& r) { return r.nsPerIteration("BM_BusIconUpdate") / 1000.0; }});

}  // namespace
}  // namespace tarnel
