// The main dialog shown on the test's display, with a window manager and, where a test needs one,
// a notification area.
#include <gtest/gtest.h>
#include <wx/taskbar.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tray/TrayIcons.h"
#include "controls/CMonGauge.h"
#include "controls/CMonLamp.h"
#include "controls/GaugeLayout.h"
#include "tests/app/main/MainDialogFixture.h"
#include "tests/app/main/TopLevelWindows.h"
#include "tests/app/tray/PrivateBus.h"
#include "tests/app/tray/TestWatcher.h"
#include "tests/app/tray/TrayWindows.h"
#include "tests/support/wx/ListGeometry.h"
#include "tests/support/wx/WaitUntil.h"
#include "ui/Resources.h"

namespace tarnel {

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

namespace test {
namespace {

using namespace res;
using tarnel::Rgb;

class ShownDialogTest : public MainDialogTest {
  protected:
    // Shows the dialog and waits until the window manager has framed it.
    std::optional<TopLevelWindow> show() {
        dialog->Show();
        std::optional<TopLevelWindow> window;
        EXPECT_TRUE(
            waitUntil([&] { return (window = TopLevelWindow::find("Tarnel")).has_value(); }));
        return window;
    }

    // Minimises the dialog and waits until it has handled the window manager's answer.
    void minimise(CTarnelDlg& d) {
        auto handled = std::make_shared<bool>(false);
        d.Bind(wxEVT_ICONIZE, [handled](wxIconizeEvent& event) {
            event.Skip();
            *handled = *handled || event.IsIconized();
        });
        d.Iconize(true);
        ASSERT_TRUE(waitUntil([&] { return *handled && d.IsIconized(); }));
    }
};

TEST_F(ShownDialogTest, OpensAtTheSavedPlaceWithoutMaximiseAndStoresItsPlaceWhenDestroyed) {
    for (const wxPoint saved : {wxPoint(0, 0), wxPoint(40, 30)}) {
        SCOPED_TRACE(saved.x);
        settings.posX = saved.x;
        settings.posY = saved.y;
        open();
        const auto window = show();
        ASSERT_TRUE(window);
        FrameRect frame;
        EXPECT_TRUE(waitUntil([&] {
            frame = window->frame();
            return frame.x == saved.x && frame.y == saved.y;
        })) << frame;
        EXPECT_TRUE(waitUntil([&] { return dialog->GetPosition() == saved; }));

        const std::vector<std::string> actions = window->allowedActions();
        const auto offers = [&](const char* action) {
            return std::find(actions.begin(), actions.end(), action) != actions.end();
        };
        EXPECT_TRUE(offers("_NET_WM_ACTION_MINIMIZE"));
        EXPECT_TRUE(offers("_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_VERT"));
        EXPECT_FALSE(offers("_NET_WM_ACTION_RESIZE"));

        // Dragged elsewhere by the user, the window stores its new rectangle when destroyed.
        window->moveTo(120, 90);
        EXPECT_TRUE(waitUntil([&] { return dialog->GetPosition() == wxPoint(120, 90); }));
        frame = window->frame();
        dialog.reset();
        EXPECT_EQ((FrameRect{settings.posX, settings.posY, settings.sizeX, settings.sizeY}), frame);
        EXPECT_EQ(frame.x, 120);
    }
}

// The lower row of each segment at the bar's left edge, top segment first.
std::vector<Rgb> shownSegments(CMonGauge& gauge) {
    const wxImage image = gauge.GetImage();
    const GaugeLayout layout = gaugeLayout(gauge.DrawingSize().x, gauge.DrawingSize().y);
    std::vector<Rgb> colours;
    for (int i = 0; i < layout.segments; ++i) {
        const int y = segmentRow(layout, i) + 1;
        colours.push_back({image.GetRed(layout.barLeft, y), image.GetGreen(layout.barLeft, y),
                           image.GetBlue(layout.barLeft, y)});
    }
    return colours;
}

// What a gauge of n segments must show, top first, when the value fills `share` of the bar and
// a second value fills `secondShare` of it in red. A segment's lower row lights as soon as the
// value reaches into the segment; the red value owns a segment once it passes its middle.
std::vector<Rgb> expectedSegments(int n, double share, double secondShare) {
    constexpr Rgb kLit{0, 255, 0};
    constexpr Rgb kUnlit{0, 96, 0};
    constexpr Rgb kSecond{255, 0, 0};
    const int lit = static_cast<int>(std::ceil(share * n));
    const int red = static_cast<int>(std::ceil(secondShare * n - 0.5));
    std::vector<Rgb> colours(static_cast<std::size_t>(n), kUnlit);
    for (int fromBottom = 0; fromBottom < lit; ++fromBottom) {
        colours[static_cast<std::size_t>(n - 1 - fromBottom)] = fromBottom < red ? kSecond : kLit;
    }
    return colours;
}

// The process list's headings read whole in the dialog's own font, the sorted one with its arrow.
TEST_F(ShownDialogTest, TheProcessListsHeadingsShowWhole) {
    platform.addProcess(10, "/usr/bin/a");
    CTarnelDlg& d = open();
    ASSERT_TRUE(show());
    auto& list = *d.ControlAs<wxDataViewCtrl>(IDC_PROCESS_LIST);
    for (unsigned c = 0; c < list.GetColumnCount(); ++c) {
        EXPECT_TRUE(waitUntil([&] { return headingOverflow(list, c) <= 0; }))
            << list.GetColumn(c)->GetTitle() << " cut by " << headingOverflow(list, c)
            << " pixels, unsorted";
    }
    for (unsigned c = 0; c < list.GetColumnCount(); ++c) {
        wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_SORTED, &list, list.GetColumn(c));
        list.GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(waitUntil([&] { return headingOverflow(list, c) <= 0; }))
            << list.GetColumn(c)->GetTitle() << " cut by " << headingOverflow(list, c) << " pixels";
    }
}

TEST_F(ShownDialogTest, MachineRefreshShowsTheFiguresAndFeedsGaugesAndLamps) {
    // Over the two seconds between samples: 60 % busy of which 20 % privileged, the disk 75 %
    // active, reading 1.5 MB/s and writing 1 MB/s, paging in 2.5 pages/s; the clock runs at its
    // nominal 2400 MHz.
    MachineSample& m = platform.machine;
    m.cpu = CpuTicks{};
    m.disks = std::vector<DiskCounters>{{true, 0, 0, 0}};
    m.paging = PagingCounts{};
    m.nominalMhz = 2400;
    platform.onSampleMachine = [](MachineSample& next) {
        next.cpu->user += 80;
        next.cpu->system += 40;
        next.cpu->idle += 80;
        DiskCounters& disk = (*next.disks)[0];
        disk.ioTicksMs += 1500;
        disk.sectorsRead += 6144;
        disk.sectorsWritten += 4096;
        next.paging->majorFaults += 5;
    };
    CTarnelDlg& d = open();
    ASSERT_TRUE(show());
    ASSERT_EQ(d.Gauge(IDC_GRAPH), nullptr);
    ASSERT_EQ(d.Lamp(IDC_DISK_ACTIVE_GAUGE), nullptr);
    CMonGauge& cpu = *d.Gauge(IDC_CPU_GAUGE);
    CMonGauge& disk = *d.Gauge(IDC_DISK_ACTIVE_GAUGE);
    ASSERT_TRUE(waitUntil([&] { return cpu.IsInitialized() && disk.IsInitialized(); }));

    d.OnMachineRefresh();  // from here on two seconds apart
    platform.advance(2000);
    d.OnMachineRefresh();
    EXPECT_EQ(text(IDC_CPU_CLOCK), "2.400 GHz");
    EXPECT_EQ(text(IDC_DISK_READ_RATE), "1.500 MB");
    EXPECT_EQ(text(IDC_DISK_WRITE_RATE), "1.000 MB");
    EXPECT_EQ(text(IDC_PAGES_IN_RATE), "2.500");
    EXPECT_EQ(text(IDC_PAGES_OUT_RATE), "0.000");
    const int cpuSegments = gaugeLayout(cpu.DrawingSize().x, cpu.DrawingSize().y).segments;
    ASSERT_GE(cpuSegments, 10);
    EXPECT_EQ(shownSegments(cpu), expectedSegments(cpuSegments, 0.60, 0.20));
    EXPECT_EQ(shownSegments(disk),
              expectedSegments(gaugeLayout(disk.DrawingSize().x, disk.DrawingSize().y).segments,
                               0.75, 0));
    // Reading above 1 MB/s is heavy, writing exactly 1 MB/s light, paging out idle.
    EXPECT_EQ(d.Lamp(IDC_DISK_READ_LAMP)->GetColour(), (Rgb{0, 0, 255}));
    EXPECT_EQ(d.Lamp(IDC_DISK_WRITE_LAMP)->GetColour(), (Rgb{255, 200, 0}));
    EXPECT_EQ(d.Lamp(IDC_PAGES_IN_LAMP)->GetColour(), (Rgb{0, 0, 255}));
    EXPECT_EQ(d.Lamp(IDC_PAGES_OUT_LAMP)->GetColour(), (Rgb{200, 200, 200}));
    EXPECT_EQ(d.Snapshot().physMemUsedMb, 2048.0);
    EXPECT_EQ(d.Snapshot().pageFileUsedMb, 3072.0);

    // Without "Kernel" the processor gauge shows one value from the next refresh on. The page
    // file's total is read again at every refresh; the memory's stays as at start-up.
    check(IDC_KERNEL, false);
    m.memory->total = 10ULL << 20;
    m.memory->swapTotal = 4ULL << 20;
    platform.advance(2000);
    d.OnMachineRefresh();
    EXPECT_EQ(shownSegments(cpu), expectedSegments(cpuSegments, 0.60, 0));
    EXPECT_EQ(d.Gauge(IDC_PAGEFILE_GAUGE)->FullScale(), 14336.0);
    EXPECT_EQ(d.Gauge(IDC_PHYS_MEM_GAUGE)->FullScale(), 8192.0);
}

// Without a notification area a window hidden on minimise could not be brought back.
TEST_F(ShownDialogTest, WithoutANotificationAreaMinimisingKeepsTheWindow) {
    settings.trayIcon = 1;
    CTarnelDlg& d = open();
    ASSERT_TRUE(show());
    ASSERT_FALSE(d.Tray().IsAvailable());
    minimise(d);
    d.OnMachineRefresh();
    EXPECT_FALSE(d.HiddenToTray());
    EXPECT_TRUE(d.IsShown());
}

// "Include children" is reached from the keyboard, after Start and before Save, and ticked there.
TEST_F(ShownDialogTest, TabReachesIncludeChildrenAfterStartAndSpaceTicksIt) {
    CTarnelDlg& d = open();
    ASSERT_TRUE(show());
    ASSERT_TRUE(waitUntil([&] { return d.IsActive(); }));
    d.Control(IDC_START)->SetFocus();
    ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == d.Control(IDC_START); }));
    wxUIActionSimulator keys;
    keys.Char(WXK_TAB);
    ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == d.Control(IDC_TREE); }));
    keys.Char(' ');
    EXPECT_TRUE(waitUntil([&] { return settings.tree == 1; }));
    EXPECT_TRUE(control<wxCheckBox>(IDC_TREE)->GetValue());
    keys.Char(WXK_TAB);
    EXPECT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == d.Control(IDC_SAVE); }));
}

// The dialog's icons as StatusNotifierItems on a bus of the test's own, with its watcher.
class BusTrayDialogTest : public ShownDialogTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Started());
        ASSERT_TRUE(watcher_.Start());
    }
    // Before the bus goes.
    void TearDown() override { dialog.reset(); }

    // Opens and shows the dialog with the tray option on; returns once both items registered.
    CTarnelDlg& openWithItems() {
        settings.trayIcon = 1;
        CTarnelDlg& d = open();
        EXPECT_TRUE(show());
        EXPECT_TRUE(waitUntil([&] { return watcher_.Registered().size() == 2; }));
        return d;
    }

    // Calls a method of the processor icon's item as a host does.
    void callItem(const char* method, GVariant* parameters) {
        ASSERT_EQ(watcher_.Registered().size(), 2u);
        GVariant* reply = watcher_.Call(watcher_.Registered()[1], "/StatusNotifierItem",
                                        "org.kde.StatusNotifierItem", method, parameters);
        ASSERT_NE(reply, nullptr) << method;
        g_variant_unref(reply);
    }

    PrivateBus bus_;
    TestWatcher watcher_{bus_.Address()};
};

// A StatusNotifierItem host is a notification area as well: while one is there minimising hides
// the window and activating an icon brings it back; once it is gone the window stays.
TEST_F(BusTrayDialogTest, MinimisingHidesTheWindowOnlyWhileAStatusNotifierHostIsThere) {
    CTarnelDlg& d = openWithItems();
    EXPECT_TRUE(d.Tray().IsAvailable());

    d.Iconize(true);
    ASSERT_TRUE(waitUntil([&] { return d.HiddenToTray(); }));
    EXPECT_FALSE(d.IsShown());
    callItem("Activate", g_variant_new("(ii)", 0, 0));
    EXPECT_TRUE(waitUntil([&] { return d.IsShown() && !d.HiddenToTray(); }));
    EXPECT_TRUE(waitUntil([&] { return !d.IsIconized(); }));

    watcher_.Stop();
    ASSERT_TRUE(waitUntil([&] { return !d.Tray().IsAvailable(); }));
    minimise(d);
    d.OnMachineRefresh();
    EXPECT_FALSE(d.HiddenToTray());
    EXPECT_TRUE(d.IsShown());
}

// A host may ask for the menu while the window is hidden in the tray: it opens at the host's
// point, and its "Exit" reaches the dialog.
TEST_F(BusTrayDialogTest, AHostOpensTheMenuAtItsPointWhileTheWindowIsHidden) {
    CTarnelDlg& d = openWithItems();
    d.Iconize(true);
    ASSERT_TRUE(waitUntil([&] { return d.HiddenToTray(); }));
    int exits = 0;
    d.Bind(
        wxEVT_MENU,
        [&](wxCommandEvent& event) {
            ++exits;
            event.Skip();
        },
        ui::CommandId(ID_TRAY_EXIT));

    // The menu runs a loop of its own, so it is chosen from a timer.
    const wxPoint point(400, 300);
    std::optional<ScreenRect> menu;
    wxUIActionSimulator mouse;
    wxTimer choose;
    choose.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if ((menu = shownPopupMenu())) {
            choose.Stop();
            mouse.MouseMove(menu->x + menu->width / 2, menu->y + menu->height / 2);
            mouse.MouseClick();
        }
    });
    choose.Start(50);
    callItem("ContextMenu", g_variant_new("(ii)", point.x, point.y));
    EXPECT_TRUE(waitUntil([&] { return exits == 1; }));
    ASSERT_TRUE(menu.has_value());
    EXPECT_NEAR(menu->x, point.x, 2);
    EXPECT_NEAR(menu->y, point.y, 2);
    EXPECT_FALSE(d.IsShown());
}

class TrayDialogTest : public ShownDialogTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(trayer_.Started());
        ASSERT_TRUE(waitUntil([] { return wxTaskBarIcon::IsAvailable(); }));
    }

    Trayer trayer_;
};

TEST_F(TrayDialogTest, TheTrayIconSettingAddsTheIconsOrLeavesThemOut) {
    CTarnelDlg& d = open();
    EXPECT_FALSE(d.Tray().IsAdded());
    // Icons dock in the order they ask to: once one that asks after the dialog was built is in,
    // any the dialog had asked for would be in too.
    {
        wxTaskBarIcon later;
        later.SetIcon(ui::ResourceIcon(IDR_MAINFRAME));
        ASSERT_TRUE(waitUntil([] { return !embeddedIcons().empty(); }));
        EXPECT_EQ(embeddedIcons().size(), 1u);
    }
    ASSERT_TRUE(waitUntil([] { return embeddedIcons().empty(); }));

    check(IDC_TRAY_ICON, true);
    EXPECT_EQ(settings.trayIcon, 1);
    EXPECT_TRUE(waitUntil([] { return embeddedIcons().size() == 2; }));
    check(IDC_TRAY_ICON, false);
    EXPECT_EQ(settings.trayIcon, 0);
    EXPECT_TRUE(waitUntil([] { return embeddedIcons().empty(); }));

    settings.trayIcon = 1;
    open();
    EXPECT_TRUE(waitUntil([] { return embeddedIcons().size() == 2; }));
    dialog.reset();
    EXPECT_TRUE(waitUntil([] { return embeddedIcons().empty(); }));
}

TEST_F(TrayDialogTest, MinimisingHidesTheWindowAndADoubleClickOnAnIconBringsItBack) {
    settings.trayIcon = 1;
    CTarnelDlg& d = open();
    ASSERT_TRUE(show());
    std::vector<ScreenRect> icons;
    ASSERT_TRUE(waitUntil([&] { return (icons = embeddedIcons()).size() == 2; }));

    d.Iconize(true);
    ASSERT_TRUE(waitUntil([&] { return d.HiddenToTray(); }));
    EXPECT_FALSE(d.IsShown());
    // Framed before, so its going is observed, not its not having come yet.
    EXPECT_TRUE(waitUntil([] { return !TopLevelWindow::find("Tarnel").has_value(); }));

    wxUIActionSimulator mouse;
    mouse.MouseMove(icons.back().x + icons.back().width / 2,
                    icons.back().y + icons.back().height / 2);
    mouse.MouseDblClick();
    EXPECT_TRUE(waitUntil([&] { return TopLevelWindow::find("Tarnel").has_value(); }));
    EXPECT_TRUE(d.IsShown());
    EXPECT_FALSE(d.HiddenToTray());
    EXPECT_TRUE(waitUntil([&] { return !d.IsIconized(); }));
}

// Hidden in the tray the run goes on, and the watch with it; only Quit ends it.
TEST_F(TrayDialogTest, ARunHiddenInTheTrayGoesOnWatchingUntilQuit) {
    settings.trayIcon = 1;
    ScriptedPlatform::Process& worker = platform.addProcess(300, "/opt/app/worker");
    CTarnelDlg& d = open();
    bool quit = false;
    std::int32_t recorded = 0;
    d.CallAfter([&] {
        std::optional<TopLevelWindow> window;
        if (waitUntil([&] { return (window = TopLevelWindow::find("Tarnel")).has_value(); }) &&
            waitUntil([] { return embeddedIcons().size() == 2; })) {
            selectRow(300);
            click(IDC_START);
            d.OnWatchTick();
            d.OnWatchTick();
            recorded = d.History().position();
            window->minimise();
            EXPECT_TRUE(waitUntil([&] { return d.HiddenToTray(); }));
        }
        d.CallAfter([&] {
            // The run went on after the window was hidden.
            worker.figures.kernelNs += 100'000'000;
            d.OnWatchTick();
            const std::vector<ScreenRect> icons = embeddedIcons();
            if (!icons.empty()) {
                wxUIActionSimulator mouse;
                mouse.MouseMove(icons.back().x + icons.back().width / 2,
                                icons.back().y + icons.back().height / 2);
                mouse.MouseDblClick();
            }
            EXPECT_TRUE(waitUntil([] { return TopLevelWindow::find("Tarnel").has_value(); }));
            EXPECT_EQ(d.History().position(), recorded + 1);
            EXPECT_TRUE(d.WatchTimerRunning());
            quit = true;
            click(IDOK);
        });
    });
    EXPECT_EQ(d.Run(), IDOK);
    EXPECT_TRUE(quit);
    EXPECT_GE(recorded, 1);
}

// A window minimised while the option was off stays minimised when it is turned on; the next
// refresh hides it.
TEST_F(TrayDialogTest, AWindowMinimisedWithTheTrayOffIsHiddenAtTheRefreshAfterItIsTurnedOn) {
    CTarnelDlg& d = open();
    ASSERT_TRUE(show());
    minimise(d);
    EXPECT_TRUE(d.IsShown());
    EXPECT_FALSE(d.HiddenToTray());

    check(IDC_TRAY_ICON, true);
    EXPECT_FALSE(d.HiddenToTray());
    d.OnMachineRefresh();
    EXPECT_TRUE(d.HiddenToTray());
    EXPECT_FALSE(d.IsShown());
}

}  // namespace
}  // namespace test
}  // namespace tarnel
