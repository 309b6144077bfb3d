/*
 * Drives the tray icons over a private session bus against a test StatusNotifierWatcher and looks
 * at them as a panel host would: through the items' bus names, D-Bus properties, signals and
 * dbusmenu calls. SetUp starts the bus and then the watcher on its address. The helpers read
 * string properties, the ToolTip tuple and the IconPixmap array, and map a pixmap back to the tray
 * picture it shows. Tests cover registration and removal order, the picture and tips of each
 * refresh, and which signals are sent. They also cover GetAll, activation and the menu, repeated
 * menu requests, clashing names, a paused bus, and falling back to XEmbed.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/taskbar.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/tray/TrayIcons.h"
#include "res/Resource.h"
#include "tests/app/tray/PrivateBus.h"
#include "tests/app/tray/TestWatcher.h"
#include "tests/app/tray/TrayWindows.h"
#include "tests/support/wx/WaitUntil.h"
#include "ui/Resources.h"

namespace tarnel {
namespace {

using test::waitUntil;

// These are the item interface, the object path each item is served at, and the menu interface the
// tests query.
constexpr const char* kItem = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenu = "com.canonical.dbusmenu";

// The pop-up menus this process shows now.
std::vector<GtkMenu*> shownMenus() {
    std::vector<GtkMenu*> menus;
    // A GtkMenu is shown inside a toplevel window of its own, so a visible toplevel whose child is
    // a GtkMenu counts as a shown menu.
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window != nullptr; window = window->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
        if (gtk_widget_get_visible(GTK_WIDGET(window->data)) && child != nullptr &&
            GTK_IS_MENU(child)) {
            menus.push_back(GTK_MENU(child));
        }
    }
    // Only the list is freed; it holds no references to the windows themselves.
    g_list_free(windows);
    return menus;
}

// How long `work` took.
template <typename Work>
std::chrono::milliseconds timed(Work work) {
    // A steady clock means a change to the wall clock cannot skew the timing.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

class TrayOnTheBus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Started());
        // The watcher needs the bus's address, so it is made here after the bus has started, which
        // is why it is held in an optional.
        watcher_.emplace(bus_.Address());
        ASSERT_TRUE(watcher_->Start());
    }

    // The registered items, disk icon first, once both are there.
    std::vector<std::string> AddAndWait(TrayIcons& icons) {
        // Counting from what is already registered lets this wait for a fresh pair even when
        // earlier items were registered.
        const std::size_t before = watcher_->Registered().size();
        icons.Add();
        EXPECT_TRUE(waitUntil([&] { return watcher_->Registered().size() == before + 2; }));
        const auto& all = watcher_->Registered();
        // These are the last two names, in registration order; the min keeps the range valid when
        // fewer than two arrived after a failed wait.
        return {all.end() - std::min<std::ptrdiff_t>(2, std::ssize(all)), all.end()};
    }

    std::string Text(const std::string& item, const char* property) {
        // The watcher returns a new reference or null; a missing or non-string value gives an
        // empty string.
        GVariant* value = watcher_->Property(item, kItemPath, kItem, property);
        std::string text;
        if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            text = g_variant_get_string(value, nullptr);
        }
        if (value != nullptr) {
            g_variant_unref(value);
        }
        return text;
    }

    // The tooltip's title and description.
    std::pair<std::string, std::string> ToolTip(const std::string& item) {
        GVariant* value = watcher_->Property(item, kItemPath, kItem, "ToolTip");
        if (value == nullptr) {
            return {};
        }
        const gchar* title = nullptr;
        const gchar* description = nullptr;
        // The tuple is icon name, icon pixmaps, title and description. The first two are skipped,
        // and &s borrows the strings from value, so they are copied into tip before the unref.
        g_variant_get(value, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &description);
        std::pair<std::string, std::string> tip{title, description};
        g_variant_unref(value);
        return tip;
    }

    // Which tray picture the item shows: every size opaque ARGB32, the 32-pixel one exactly the
    // picture the XEmbed icons show; 0 when it is none of them.
    int Picture(const std::string& item) {
        GVariant* value = watcher_->Property(item, kItemPath, kItem, "IconPixmap");
        if (value == nullptr) {
            return 0;
        }
        std::vector<int> sizes;
        std::vector<std::uint8_t> bytes32;
        bool wellFormed = true;
        GVariantIter iter;
        g_variant_iter_init(&iter, value);
        gint32 width = 0;
        gint32 height = 0;
        GVariant* data = nullptr;
        // Each entry is width, height and the byte array; the array comes as a new reference,
        // which is dropped at the end of each turn.
        while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &data)) {
            gsize count = 0;
            const auto* bytes =
                static_cast<const std::uint8_t*>(g_variant_get_fixed_array(data, &count, 1));
            sizes.push_back(width);
            // Each map must be square with four bytes per pixel: a 22-pixel map holds 22 * 22 * 4
            // = 1936 bytes.
            wellFormed = wellFormed && width == height &&
                         count == static_cast<gsize>(width) * static_cast<gsize>(height) * 4;
            for (gsize i = 0; wellFormed && i < count; i += 4) {
                // Every fourth byte, starting from the first, is alpha and must be 0xff.
                wellFormed = bytes[i] == 0xff;
            }
            if (width == 32) {
                bytes32.assign(bytes, bytes + count);
            }
            g_variant_unref(data);
        }
        g_variant_unref(value);
        // The sizes must come in exactly this order.
        EXPECT_EQ(sizes, (std::vector<int>{16, 22, 32, 48}));
        EXPECT_TRUE(wellFormed);
        for (int number = res::IDI_CPU_FIRST; number <= res::IDI_TRAY_LAST; ++number) {
            const auto image = trayIconImage(number);
            // Only the 32-pixel map is compared; bytes 4i + 1 to 4i + 3 are the colour of pixel i,
            // skipping its alpha.
            bool same = bytes32.size() == image.pixels.size() * 4;
            for (std::size_t i = 0; same && i < image.pixels.size(); ++i) {
                const res::Rgb c = image.pixels[i];
                same = bytes32[4 * i + 1] == c.r && bytes32[4 * i + 2] == c.g &&
                       bytes32[4 * i + 3] == c.b;
            }
            if (same) {
                return number;
            }
        }
        // Either no picture matched, or no 32-pixel map was sent.
        return 0;
    }

    // Signals sent before the item's answer to a call have all arrived by then.
    void RoundTrip(const std::string& item) {
        if (GVariant* value = watcher_->Property(item, kItemPath, kItem, "Status")) {
            g_variant_unref(value);
        }
    }

    // This member is declared first, so the variable is unset before the bus starts and restored
    // only after the other members are gone.
    test::ScopedEnv noUserBus_{"XDG_RUNTIME_DIR", std::nullopt};
    test::PrivateBus bus_;
    std::optional<test::TestWatcher> watcher_;
    wxFrame owner_{nullptr, wxID_ANY, "owner"};
};

TEST_F(TrayOnTheBus, ItemsRegisterInOrderAndShowThePicturesAndTipsOfEachRefresh) {
    TrayIcons icons(owner_, [] {});
    const auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(icons.BackEnd(), TrayBackEnd::StatusNotifier);
    // AddAndWait returns the disk item first.
    const std::string& disk = items[0];
    const std::string& cpu = items[1];
    EXPECT_EQ(Text(disk, "Id"), "tarnel-disk");
    EXPECT_EQ(Text(cpu, "Id"), "tarnel-cpu");
    for (const auto& item : items) {
        // Each bus name starts with the item prefix, this process's id and a dash; rfind from
        // position 0 tests only the start.
        EXPECT_EQ(item.rfind("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-", 0),
                  0u);
        EXPECT_EQ(Text(item, "Category"), "SystemServices");
        EXPECT_EQ(Text(item, "Title"), "Tarnel");
        EXPECT_EQ(Text(item, "Status"), "Active");
        GVariant* isMenu = watcher_->Property(item, kItemPath, kItem, "ItemIsMenu");
        ASSERT_NE(isMenu, nullptr);
        EXPECT_FALSE(g_variant_get_boolean(isMenu));
        g_variant_unref(isMenu);
    }
    EXPECT_EQ(Picture(cpu), 250);
    EXPECT_EQ(Picture(disk), 275);
    // Before any refresh, each tip is just a title with no description.
    EXPECT_EQ(ToolTip(cpu), (std::pair<std::string, std::string>{"Tarnel - CPU", ""}));
    EXPECT_EQ(ToolTip(disk), (std::pair<std::string, std::string>{"Tarnel - Disk", ""}));

    // Each row is one refresh and what it must show. A write rate of 2 * 1048576 bytes shows as
    // 2.0[MB], and 12.34 shows as 12.3, with one decimal. With no flags the disk picture stays 275
    // whatever the disk activity, and with DiskWrite | PagesIn it is 284.
    const struct {
        double cpu;
        double diskActive;
        double writeRate;
        double pagesInRate;
        ActivityFlags flags;
        int cpuPicture;
        int diskPicture;
        const char* cpuTip;
        const char* diskTitle;
        const char* diskDescription;
    } refreshes[] = {
        {4.9, 0, 0, 0, 0, 250, 275, "CPU=4.9%, Disk=0.0%", "Disk W=0.0[MB], R=0.0[MB]",
         "Page Out=0.0, Page In=0.0"},
        {5, 5, 2 * 1048576.0, 3, DiskWrite | PagesIn, 256, 284, "CPU=5.0%, Disk=5.0%",
         "Disk W=2.0[MB], R=0.0[MB]", "Page Out=0.0, Page In=3.0"},
        {29.9, 80, 0, 0, 0, 259, 275, "CPU=29.9%, Disk=80.0%", "Disk W=0.0[MB], R=0.0[MB]",
         "Page Out=0.0, Page In=0.0"},
        {80, 79.9, 0, 0, 0, 273, 275, "CPU=80.0%, Disk=79.9%", "Disk W=0.0[MB], R=0.0[MB]",
         "Page Out=0.0, Page In=0.0"},
        {12.34, 3, 0, 0, 0, 255, 275, "CPU=12.3%, Disk=3.0%", "Disk W=0.0[MB], R=0.0[MB]",
         "Page Out=0.0, Page In=0.0"},
    };
    for (const auto& r : refreshes) {
        PerfSnapshot snapshot;
        snapshot.cpuTime = r.cpu;
        // The snapshot holds idle time, so 80 active becomes 20 idle.
        snapshot.diskIdle = 100 - r.diskActive;
        snapshot.diskWriteRate = r.writeRate;
        snapshot.pagesInRate = r.pagesInRate;
        icons.Update(snapshot, r.flags);
        // The picture is read straight after Update with no wait, so the item's answer must
        // already carry the new picture.
        EXPECT_EQ(Picture(cpu), r.cpuPicture) << r.cpuTip;
        EXPECT_EQ(Picture(disk), r.diskPicture) << r.cpuTip;
        EXPECT_EQ(ToolTip(cpu), (std::pair<std::string, std::string>{r.cpuTip, ""}));
        EXPECT_EQ(ToolTip(disk),
                  (std::pair<std::string, std::string>{r.diskTitle, r.diskDescription}));
    }

    // Removed processor icon first, then the disk icon.
    icons.Remove();
    // Ended lists every item the watcher has seen go, so a size of two means both are gone.
    EXPECT_TRUE(waitUntil([&] { return watcher_->Ended().size() == 2; }));
    EXPECT_EQ(watcher_->Ended(), (std::vector<std::string>{cpu, disk}));
}

TEST_F(TrayOnTheBus, HostsAreToldOnlyOfRealChanges) {
    TrayIcons icons(owner_, [] {});
    const auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);
    // This is a pair of counts per item: NewIcon signals, then NewToolTip signals.
    const auto count = [&](const std::string& item) {
        return std::pair{watcher_->Signals(item, "NewIcon"), watcher_->Signals(item, "NewToolTip")};
    };
    PerfSnapshot busy;
    busy.cpuTime = 100;
    busy.diskIdle = 0;
    busy.diskReadRate = 1048576;
    // From the initial look, both pictures and both tips change, so each item sends one of each.
    icons.Update(busy, DiskRead);
    EXPECT_TRUE(waitUntil([&] {
        return count(items[0]) == std::pair{1, 1} && count(items[1]) == std::pair{1, 1};
    }));

    // Sending the same refresh again changes nothing, so no signal is expected from it.
    icons.Update(busy, DiskRead);
    // The processor tip changes within the same picture; the disk icon stays as it was.
    busy.cpuTime = 99;
    icons.Update(busy, DiskRead);
    // Round trips to both items make sure any signal these updates sent has arrived before the
    // counts are checked.
    RoundTrip(items[0]);
    RoundTrip(items[1]);
    EXPECT_TRUE(waitUntil([&] { return count(items[1]) == std::pair{1, 2}; }));
    // A round trip once more after the wait means a late extra signal on the processor item would
    // be counted too.
    RoundTrip(items[1]);
    EXPECT_EQ(count(items[0]), (std::pair{1, 1}));
    EXPECT_EQ(count(items[1]), (std::pair{1, 2}));

    // Items removed right after an update's signals still end cleanly and in order.
    icons.Update(PerfSnapshot{}, 0);
    icons.Remove();
    EXPECT_TRUE(waitUntil([&] { return watcher_->Ended().size() == 2; }));
    // items[1] is the processor item, so the order is processor, then disk.
    EXPECT_EQ(watcher_->Ended(), (std::vector<std::string>{items[1], items[0]}));
}

// Panels read every property at once; what they get is what single reads give.
TEST_F(TrayOnTheBus, ReadingAllPropertiesAgreesWithReadingEachAndOtherNamesFail) {
    TrayIcons icons(owner_, [] {});
    const auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);
    PerfSnapshot snapshot;
    snapshot.cpuTime = 50;
    snapshot.diskWriteRate = 2 * 1048576.0;
    snapshot.pagesInRate = 3;
    icons.Update(snapshot, DiskWrite | PagesIn);
    for (const auto& item : items) {
        // GetAll on the standard properties interface returns one dictionary of names to variants.
        GVariant* reply = watcher_->Call(item, kItemPath, "org.freedesktop.DBus.Properties",
                                         "GetAll", g_variant_new("(s)", kItem));
        ASSERT_NE(reply, nullptr);
        GVariant* all = g_variant_get_child_value(reply, 0);
        std::vector<std::string> names;
        GVariantIter iter;
        g_variant_iter_init(&iter, all);
        const gchar* name = nullptr;
        GVariant* value = nullptr;
        // The name is borrowed from all and the value is a new reference; each value must equal
        // what a single read returns.
        while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
            names.emplace_back(name);
            GVariant* single = watcher_->Property(item, kItemPath, kItem, name);
            EXPECT_TRUE(single != nullptr && g_variant_equal(single, value)) << name;
            if (single != nullptr) {
                g_variant_unref(single);
            }
            g_variant_unref(value);
        }
        g_variant_unref(all);
        g_variant_unref(reply);
        // The item exposes 15 properties, with IconPixmap and ToolTip each listed once.
        EXPECT_EQ(names.size(), 15u);
        EXPECT_EQ(std::count(names.begin(), names.end(), "IconPixmap"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "ToolTip"), 1);

        // An unknown property and an unknown interface both fail, which the watcher reports as
        // null.
        EXPECT_EQ(watcher_->Property(item, kItemPath, kItem, "NoSuchProperty"), nullptr);
        EXPECT_EQ(watcher_->Call(item, kItemPath, "org.freedesktop.DBus.Properties", "GetAll",
                                 g_variant_new("(s)", "org.example.NoSuchInterface")),
                  nullptr);
    }
    // items[0] is the disk item; with DiskWrite | PagesIn it shows 284 and the page counts in its
    // description.
    EXPECT_EQ(Picture(items[0]), 284);
    EXPECT_EQ(ToolTip(items[0]), (std::pair<std::string, std::string>{
                                     "Disk W=2.0[MB], R=0.0[MB]", "Page Out=0.0, Page In=3.0"}));
}

TEST_F(TrayOnTheBus, ActivationShowsTheWindowAndTheMenusExitReachesTheOwner) {
    int exits = 0;
    owner_.Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++exits; }, ui::CommandId(res::ID_TRAY_EXIT));
    int shown = 0;
    TrayIcons icons(owner_, [&] { ++shown; });
    const auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);

    // Both kinds of activation, on both items, must each call the show callback exactly once.
    for (const char* method : {"Activate", "SecondaryActivate"}) {
        for (const auto& item : items) {
            shown = 0;
            // The arguments are a pointer position, which the show callback does not take.
            GVariant* reply =
                watcher_->Call(item, kItemPath, kItem, method, g_variant_new("(ii)", 5, 5));
            ASSERT_NE(reply, nullptr) << method;
            g_variant_unref(reply);
            EXPECT_TRUE(waitUntil([&] { return shown == 1; })) << method;
        }
    }
    shown = 0;
    GVariant* scrolled = watcher_->Call(items[1], kItemPath, kItem, "Scroll",
                                        g_variant_new("(is)", 120, "vertical"));
    ASSERT_NE(scrolled, nullptr);
    g_variant_unref(scrolled);
    // A round trip and a yield let any show the scroll might have queued run before the count is
    // checked.
    RoundTrip(items[1]);
    wxTheApp->Yield(true);
    EXPECT_EQ(shown, 0);

    for (const auto& item : items) {
        // The Menu property is the object path of the item's dbusmenu.
        GVariant* path = watcher_->Property(item, kItemPath, kItem, "Menu");
        ASSERT_NE(path, nullptr);
        const std::string menuPath = g_variant_get_string(path, nullptr);
        g_variant_unref(path);
        GVariant* version = watcher_->Property(item, menuPath.c_str(), kMenu, "Version");
        ASSERT_NE(version, nullptr);
        // This is the version of the dbusmenu interface served, at least 3.
        EXPECT_GE(g_variant_get_uint32(version), 3u);
        g_variant_unref(version);

        // The call asks for root 0, depth -1 for the whole tree, and an empty property list.
        GVariant* layout =
            watcher_->Call(item, menuPath.c_str(), kMenu, "GetLayout",
                           g_variant_new("(ii@as)", 0, -1,
                                         g_variant_new_array(G_VARIANT_TYPE_STRING, nullptr, 0)));
        ASSERT_NE(layout, nullptr);
        GVariant* children = nullptr;
        // The reply is a revision and the root node (id, properties, children); only the children,
        // each a variant holding a node, are kept.
        g_variant_get(layout, "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
        std::vector<std::pair<int, std::string>> entries;
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* child = g_variant_get_child_value(children, i);
            GVariant* node = g_variant_get_variant(child);
            gint32 id = 0;
            GVariant* properties = nullptr;
            g_variant_get(node, "(i@a{sv}av)", &id, &properties, nullptr);
            const gchar* label = "";
            // A child without a label keeps the empty one.
            g_variant_lookup(properties, "label", "&s", &label);
            entries.emplace_back(id, label);
            g_variant_unref(properties);
            g_variant_unref(node);
            g_variant_unref(child);
        }
        g_variant_unref(children);
        g_variant_unref(layout);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].second, "Exit");

        // An event for an id one past the only item names no item, so it must fail.
        GVariant* unknown = watcher_->Call(
            item, menuPath.c_str(), kMenu, "Event",
            g_variant_new("(isvu)", entries[0].first + 1, "clicked", g_variant_new_int32(0), 0u));
        EXPECT_EQ(unknown, nullptr);
        // A click on the Exit item sends the exit command to the owner.
        GVariant* clicked = watcher_->Call(
            item, menuPath.c_str(), kMenu, "Event",
            g_variant_new("(isvu)", entries[0].first, "clicked", g_variant_new_int32(0), 0u));
        ASSERT_NE(clicked, nullptr);
        g_variant_unref(clicked);
        EXPECT_TRUE(waitUntil([&] { return exits == 1; }));
        exits = 0;
    }
}

// A client that asks for the menu again and again gets one menu: the loop of each menu would
// otherwise open the next one asked for, stacking menus until the stack runs out.
TEST_F(TrayOnTheBus, OneMenuIsOpenHoweverOftenAClientAsksForIt) {
    owner_.Show();
    TrayIcons icons(owner_, [] {});
    const auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);
    // A second connection sends the ContextMenu calls asynchronously, so none of them waits on the
    // test's own calls.
    GDBusConnection* client = test::openBusConnection(bus_.Address());
    ASSERT_NE(client, nullptr);

    // The menus open once the items have answered `calls` asks, alternately; closed again. The
    // calls are not waited for in a loop of the test's own: an open menu runs the loop.
    const auto menusAsked = [&](int calls) {
        // Every call's callback shares this through its address: how many answers came and, once
        // all have, how many menus were seen.
        struct Flood {
            wxFrame& owner;
            int calls;
            int answered = 0;
            int menusSeen = -1;
        } flood{owner_, calls};
        for (int i = 0; i < calls; ++i) {
            // The calls alternate between the two items, each at a different position, with a
            // 10-second timeout.
            g_dbus_connection_call(
                client, items[static_cast<std::size_t>(i % 2)].c_str(), kItemPath, kItem,
                "ContextMenu", g_variant_new("(ii)", 10 + i, 10 + i), nullptr,
                G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    // An error reply gives null, yet every answer, good or failed, counts toward
                    // calls.
                    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source),
                                                                        result, nullptr)) {
                        g_variant_unref(reply);
                    }
                    // Every menu asked for is queued before this look.
                    auto* f = static_cast<Flood*>(data);
                    if (++f->answered == f->calls) {
                        // CallAfter defers the count to the event loop, after the menu openings
                        // queued before the last answer.
                        f->owner.CallAfter([f] {
                            const auto menus = shownMenus();
                            f->menusSeen = static_cast<int>(menus.size());
                            for (GtkMenu* menu : menus) {
                                // Closing each menu leaves none open for the next round.
                                gtk_menu_popdown(menu);
                            }
                        });
                    }
                },
                &flood);
        }
        // waitUntil keeps the event loop turning, which delivers the answers and runs the deferred
        // count.
        EXPECT_TRUE(waitUntil([&] { return flood.menusSeen >= 0; }));
        EXPECT_TRUE(waitUntil([] { return shownMenus().empty(); }));
        return flood.menusSeen;
    };
    // Forty requests open one menu; after it is closed, a single request opens one again.
    EXPECT_EQ(menusAsked(40), 1);
    // Closed, the menu opens again.
    EXPECT_EQ(menusAsked(1), 1);
    g_dbus_connection_close_sync(client, nullptr, nullptr);
    g_object_unref(client);
}

// A client that holds the names the items would take has its own names, not the icons, left
// alone: each item takes the next name free.
TEST_F(TrayOnTheBus, ItemsSkipNamesAnotherClientHolds) {
    TrayIcons icons(owner_, [] {});
    const auto first = AddAndWait(icons);
    ASSERT_EQ(first.size(), 2u);
    icons.Remove();
    const std::string prefix = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-";
    int last = 0;
    // This finds the highest number the first pair used: names ending -3 and -4 give 4, and the
    // squatter then holds -5 to -8.
    for (const auto& item : first) {
        last = std::max(last, std::stoi(item.substr(prefix.size())));
    }

    // A separate connection means these names belong to another client.
    GDBusConnection* squatter = test::openBusConnection(bus_.Address());
    ASSERT_NE(squatter, nullptr);
    std::vector<std::string> held;
    for (int number = last + 1; number <= last + 4; ++number) {
        held.push_back(prefix + std::to_string(number));
        GVariant* reply = g_dbus_connection_call_sync(
            squatter, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", held.back().c_str(), 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

    const auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        // No new item took a name the squatter holds.
        EXPECT_EQ(std::count(held.begin(), held.end(), item), 0) << item;
        EXPECT_EQ(Text(item, "Title"), "Tarnel") << item;
    }
    // The new pair still registers disk first.
    EXPECT_EQ(Text(items[0], "Id"), "tarnel-disk");
    EXPECT_EQ(Text(items[1], "Id"), "tarnel-cpu");
    g_dbus_connection_close_sync(squatter, nullptr, nullptr);
    g_object_unref(squatter);
}

// Nothing on the window's thread waits for the bus: with the bus daemon stopped, turning the
// icons off and on, a refresh, the icons' end and new icons all return at once; once the daemon
// goes on, the items end in order and the new ones register.
TEST_F(TrayOnTheBus, AStoppedBusNeverHoldsTheWindow) {
    // A fault check, far above the time the work takes.
    constexpr std::chrono::milliseconds kPrompt(300);
    // The icons are held in an optional so they can be destroyed and rebuilt while the bus is
    // paused.
    std::optional<TrayIcons> icons(std::in_place, owner_, [] {});
    const auto first = AddAndWait(*icons);
    ASSERT_EQ(first.size(), 2u);

    // While the bus is paused the daemon answers nothing, so each call on the window's thread must
    // still return within kPrompt.
    bus_.Pause();
    EXPECT_LT(timed([&] { icons->Remove(); }), kPrompt);
    EXPECT_LT(timed([&] { icons->Add(); }), kPrompt);
    bus_.Resume();
    // After Resume the queued work completes: the old items end processor first, and the new pair
    // brings the registrations to four.
    EXPECT_TRUE(waitUntil([&] { return watcher_->Registered().size() == 4; }));
    EXPECT_EQ(watcher_->Ended(), (std::vector<std::string>{first[1], first[0]}));
    const std::vector<std::string> second(watcher_->Registered().begin() + 2,
                                          watcher_->Registered().end());
    EXPECT_EQ(Text(second[0], "Id"), "tarnel-disk");

    bus_.Pause();
    PerfSnapshot busy;
    busy.cpuTime = 100;
    // A refresh and the icons' destruction, both while paused, must also return promptly.
    EXPECT_LT(timed([&] { icons->Update(busy, DiskRead); }), kPrompt);
    EXPECT_LT(timed([&] { icons.reset(); }), kPrompt);
    // Icons made meanwhile find the watcher once the bus answers.
    EXPECT_LT(timed([&] {
                  icons.emplace(owner_, [] {});
                  icons->Add();
              }),
              kPrompt);
    bus_.Resume();
    EXPECT_TRUE(waitUntil([&] { return watcher_->Ended().size() == 4; }));
    // Ends come in order across both pairs: processor then disk, first pair then second.
    EXPECT_EQ(watcher_->Ended(),
              (std::vector<std::string>{first[1], first[0], second[1], second[0]}));
    // The icons made while paused register as a third pair.
    EXPECT_TRUE(waitUntil([&] { return watcher_->Registered().size() == 6; }));
    EXPECT_EQ(icons->BackEnd(), TrayBackEnd::StatusNotifier);
}

// The icons move between the two kinds of notification area as the watcher and its host come
// and go, and stay in the XEmbed one when the bus itself goes away.
TEST_F(TrayOnTheBus, TheIconsFollowTheWatcherAndFallBackWhenTheBusDrops) {
    test::Trayer trayer;
    // A running tray gives the XEmbed path somewhere to go; while the items are registered, no
    // window is embedded.
    ASSERT_TRUE(trayer.Started());
    TrayIcons icons(owner_, [] {});
    auto items = AddAndWait(icons);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(waitUntil([] { return wxTaskBarIcon::IsAvailable(); }));
    EXPECT_TRUE(test::embeddedIcons().empty());

    // With the watcher gone, the icons move to the tray and both items end, processor first.
    watcher_->Stop();
    EXPECT_TRUE(waitUntil([&] {
        return icons.BackEnd() == TrayBackEnd::XEmbed && test::embeddedIcons().size() == 2;
    }));
    EXPECT_TRUE(waitUntil([&] { return watcher_->Ended().size() == 2; }));
    EXPECT_EQ(watcher_->Ended(), (std::vector<std::string>{items[1], items[0]}));

    // A restarted watcher takes the icons back as new items, and the embedded windows go.
    ASSERT_TRUE(watcher_->Start());
    items = AddAndWait(icons);  // already added: this waits for the new registrations
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Text(items[0], "Id"), "tarnel-disk");
    EXPECT_EQ(icons.BackEnd(), TrayBackEnd::StatusNotifier);
    EXPECT_TRUE(waitUntil([] { return test::embeddedIcons().empty(); }));

    // With no host the icons go back to XEmbed; once the host returns they register a third pair,
    // making six registrations.
    watcher_->SetHost(false);
    EXPECT_TRUE(waitUntil([&] { return test::embeddedIcons().size() == 2; }));
    EXPECT_EQ(icons.BackEnd(), TrayBackEnd::XEmbed);
    watcher_->SetHost(true);
    EXPECT_TRUE(waitUntil([&] { return watcher_->Registered().size() == 6; }));
    EXPECT_TRUE(waitUntil([] { return test::embeddedIcons().empty(); }));

    // With the bus itself stopped, the icons stay in the tray, which still counts as available.
    bus_.Stop();
    EXPECT_TRUE(waitUntil([&] {
        return icons.BackEnd() == TrayBackEnd::XEmbed && test::embeddedIcons().size() == 2;
    }));
    EXPECT_TRUE(icons.IsAvailable());
}

}  // namespace
}  // namespace tarnel
