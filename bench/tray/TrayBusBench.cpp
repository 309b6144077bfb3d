// The tray icons on a session bus whose panel host runs in a process of its own: the program's
// own processor time for one update in which both items change picture and tooltip, up to the
// host having read all four changes. That is every thread of the process: the update on the main
// thread (pictures and tips chosen, four change signals sent), the host's four reads answered on
// the main loop (two pictures of 16 KB, two tooltips), and GDBus's own thread carrying it all.
// The host's own work is not counted; the benchmark's wait for its word adds a read per read.
//
// Beside it, in turns on the same bus, the floor of that exchange: two bare GDBus items sending
// the same signals and answering the same reads from ready-made values.
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdlib>
#include <optional>

#include "app/tray/SniItem.h"
#include "app/tray/TrayIcons.h"
#include "bench/BenchBudget.h"
#include "bench/tray/BusFloorItem.h"
#include "bench/tray/HostReads.h"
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

// A private bus with the test host on it, in a process of its own.
class HostedBus {
  public:
    HostedBus()
        : host_(TARNEL_SNI_TEST_HOST, bus_.Address()),
          // Waits block in the main loop, so that waiting costs no processor time; this wakes
          // them now and then to look at the clock.
          wake_(g_timeout_add(
              500, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)) {
        if (bus_.Started() && host_.Started()) {
            reads_.emplace(bus_.Address(), host_.ReadsFd());
            if (!reads_->AwaitWatcher()) {
                reads_.reset();
            }
        }
    }
    ~HostedBus() { g_source_remove(wake_); }
    HostedBus(const HostedBus&) = delete;
    HostedBus& operator=(const HostedBus&) = delete;

    const std::string& Address() const { return bus_.Address(); }
    // Null when the bus or the host's watcher did not start.
    bench::HostReads* Reads() { return reads_ ? &*reads_ : nullptr; }

  private:
    test::ScopedEnv noUserBus_{"XDG_RUNTIME_DIR", std::nullopt};
    test::PrivateBus bus_;
    test::TestHostProcess host_;
    guint wake_;
    std::optional<bench::HostReads> reads_;
};

// Two refreshes that change both icons' pictures and tooltips.
PerfSnapshot look(std::size_t n) {
    PerfSnapshot snapshot;
    snapshot.cpuTime = n % 2 == 0 ? 100 : 0;
    snapshot.diskIdle = n % 2 == 0 ? 0 : 100;
    snapshot.diskWriteRate = n % 2 == 0 ? 3 * 1048576.0 : 0;
    return snapshot;
}
ActivityFlags flags(std::size_t n) {
    return n % 2 == 0 ? DiskWrite | DiskRead | PagesOut | PagesIn : 0;
}

// The tray's two icons on the bus, owned by a frame of their own.
class TrayOnBus {
  public:
    TrayOnBus() : owner_(new wxFrame(nullptr, wxID_ANY, "owner")) {
        icons_.emplace(*owner_, [] {});
        icons_->Add();
    }
    ~TrayOnBus() {
        icons_.reset();
        owner_->Destroy();
        wxTheApp->ProcessIdle();
    }
    TrayOnBus(const TrayOnBus&) = delete;
    TrayOnBus& operator=(const TrayOnBus&) = delete;

    void Update(std::size_t n) { icons_->Update(look(n), flags(n)); }

  private:
    wxFrame* owner_;
    std::optional<TrayIcons> icons_;
};

GVariant* toolTip(const std::string& tip) {
    const SniToolTipText text = sniToolTip(tip);
    return g_variant_new("(s@a(iiay)ss)", "",
                         g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         text.title.c_str(), text.description.c_str());
}

// The floor's two items, with the same pictures and the longest tooltips the update shows.
class FloorItems {
  public:
    explicit FloorItems(const std::string& address)
        : disk_(address, name(1), pixmaps_.Pixmap(diskIconNumber(flags(0))),
                toolTip(diskTip(look(0).diskWriteRate, 0, 0, 0))),
          processor_(address, name(2), pixmaps_.Pixmap(processorIconNumber(100, 100)),
                     toolTip(processorTip(100, 100))) {}

    void Update() {
        processor_.Changed();
        disk_.Changed();
    }

  private:
    static std::string name(int n) {
        return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-floor" +
               std::to_string(n);
    }

    SniPixmaps pixmaps_{&trayIconImage};
    bench::BusFloorItem disk_;
    bench::BusFloorItem processor_;
};

// The tray's update and the floor's in turns on one bus with one host,
// each iteration one of each, the first of the two changing: both meet the same load of the
// machine, so their ratio holds where each measured alone wanders with it.
void BM_BusIconUpdateBesideFloor(benchmark::State& state) {
    startToolkit();
    HostedBus bus;
    if (bus.Reads() == nullptr) {
        state.SkipWithError("no private bus or host");
        return;
    }
    bench::HostReads& reads = *bus.Reads();
    TrayOnBus tray;
    FloorItems floor(bus.Address());
    if (!reads.AwaitRegistered(4)) {
        state.SkipWithError("the items did not register");
        return;
    }
    const auto update = [&](int which, std::size_t n) {
        if (which == 0) {
            tray.Update(n);
        } else {
            floor.Update();
        }
        return reads.Await(4);
    };
    if (!update(0, 0) || !update(1, 0)) {
        state.SkipWithError("the host did not read the items");
        return;
    }
    double seconds[2] = {0, 0};  // the tray's, the floor's
    std::size_t n = 1;
    for (auto _ : state) {
        double both = 0;
        for (std::size_t turn = 0; turn < 2; ++turn) {
            const int which = static_cast<int>((turn + n) % 2);
            const double before = bench::processCpuSeconds();
            const bool read = update(which, n);
            const double spent = bench::processCpuSeconds() - before;
            seconds[which] += spent;
            both += spent;
            if (!read) {
                state.SkipWithError("the host stopped reading");
                return;
            }
        }
        state.SetIterationTime(both);
        ++n;
    }
    state.counters["tray_us"] =
        benchmark::Counter(seconds[0] * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["floor_us"] =
        benchmark::Counter(seconds[1] * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = seconds[0] / seconds[1];
}
BENCHMARK(BM_BusIconUpdateBesideFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// What GDBus spends on the floor's messages of one update without the bus, on the main thread
// alone so that its time is the work: arg 0, the four reads coming in turned from bytes into
// messages; 1, the two picture answers turned into bytes; 2, the two tooltip answers; 3, the four
// change signals.
void BM_BusMessageCoding(benchmark::State& state) {
    SniPixmaps pixmaps(&trayIconImage);
    const auto answer = [](GVariant* value) {
        return g_variant_ref_sink(g_variant_new("(v)", value));
    };
    GVariant* const pictures[] = {answer(pixmaps.Pixmap(diskIconNumber(flags(0)))),
                                  answer(pixmaps.Pixmap(processorIconNumber(100, 100)))};
    GVariant* const tips[] = {answer(toolTip(diskTip(3 * 1048576.0, 0, 0, 0))),
                              answer(toolTip(processorTip(100, 100)))};
    GDBusMessage* read =
        g_dbus_message_new_method_call("org.kde.StatusNotifierItem-1-1", "/StatusNotifierItem",
                                       "org.freedesktop.DBus.Properties", "Get");
    g_dbus_message_set_body(read, g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"));
    g_dbus_message_set_serial(read, 7);
    g_dbus_message_set_sender(read, ":1.2");
    gsize readSize = 0;
    guchar* readBytes =
        g_dbus_message_to_blob(read, &readSize, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    guint32 serial = 1;
    const auto encode = [&serial](GDBusMessage* message) {
        g_dbus_message_set_serial(message, ++serial);
        gsize size = 0;
        g_free(g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
        g_object_unref(message);
    };
    const auto encodeAnswers = [&](GVariant* const(&bodies)[2]) {
        for (GVariant* body : bodies) {
            GDBusMessage* reply = g_dbus_message_new_method_reply(read);
            g_dbus_message_set_body(reply, body);
            encode(reply);
        }
    };
    const int64_t kind = state.range(0);
    for (auto _ : state) {
        if (kind == 0) {
            for (int i = 0; i < 4; ++i) {
                g_object_unref(g_dbus_message_new_from_blob(readBytes, readSize,
                                                            G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
            }
        } else if (kind == 1) {
            encodeAnswers(pictures);
        } else if (kind == 2) {
            encodeAnswers(tips);
        } else {
            for (const char* member : {"NewIcon", "NewToolTip", "NewIcon", "NewToolTip"}) {
                encode(g_dbus_message_new_signal("/StatusNotifierItem",
                                                 "org.kde.StatusNotifierItem", member));
            }
        }
    }
    g_free(readBytes);
    g_object_unref(read);
    for (GVariant* body : {pictures[0], pictures[1], tips[0], tips[1]}) {
        g_variant_unref(body);
    }
}
BENCHMARK(BM_BusMessageCoding)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Against the floor, taken in turns with it: what the tray adds.
const bool kFloorBudget = bench::registerBudget(
    {"tray update / GDBus floor for the same messages", "times", 1.2,
     [](const bench::Results& r) { return r.counter("BM_BusIconUpdateBesideFloor", "ratio"); }});

}  // namespace
}  // namespace tarnel
