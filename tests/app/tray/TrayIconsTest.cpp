/*
 * Checks the tray icons when no session bus can be reached, so they take the XEmbed path into a
 * test tray process. shownPictures reads the screen under each embedded icon window and matches it
 * against every tray picture, which lets the tests follow the pictures through add, refresh and
 * removal. The fixture starts the tray and waits until wxTaskBarIcon sees it. Its members are
 * built in declaration order, so the no-bus environment is in place before the tray and the owner
 * frame exist, and it outlives both. The click test drives a real pointer through
 * wxUIActionSimulator.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/taskbar.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/tray/TrayIcons.h"
#include "res/Resource.h"
#include "tests/app/tray/BusyRefresh.h"
#include "tests/app/tray/PrivateBus.h"
#include "tests/app/tray/TrayWindows.h"
#include "tests/support/wx/WaitUntil.h"
#include "ui/Resources.h"

namespace tarnel {
namespace {

using test::Trayer;
using test::waitUntil;

// The tray picture each shown icon window holds (its 32 x 32 picture is centred in it); 0 when
// it matches none.
std::vector<int> shownPictures() {
    std::vector<int> numbers;
    for (const auto& window : test::embeddedIcons()) {
        // The picture sits centred in the window: a 48-pixel-wide window at x = 100 gives x = 100
        // + (48 - 32) / 2 = 108.
        const test::ScreenRect picture{window.x + (window.width - 32) / 2,
                                       window.y + (window.height - 32) / 2, 32, 32};
        const auto pixels = test::screenPixels(picture);
        int found = 0;
        // The found == 0 condition ends the search at the first picture that matches.
        for (int number = res::IDI_CPU_FIRST; number <= res::IDI_TRAY_LAST && found == 0;
             ++number) {
            const auto image = trayIconImage(number);
            bool same = pixels.size() == image.pixels.size();
            for (std::size_t i = 0; same && i < pixels.size(); ++i) {
                const res::Rgb c = image.pixels[i];
                // Screen pixels are compared with the design packed as 0xRRGGBB, so Rgb{255, 0, 0}
                // must read 0xff0000.
                same = pixels[i] == (std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
            }
            found = same ? number : 0;
        }
        numbers.push_back(found);
    }
    // Sorting means the expected vectors do not depend on the order in which the tray places the
    // windows.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Without a session bus the icons are the XEmbed ones, there while a tray runs.
TEST(NotificationArea, WithoutASessionBusIsTheXEmbedTrayWhileOneRuns) {
    const test::NoSessionBus noBus;
    wxFrame owner(nullptr, wxID_ANY, "owner");
    TrayIcons icons(owner, [] {});
    EXPECT_FALSE(icons.IsAvailable());
    icons.Add();
    // The back end is already XEmbed at Add, before any tray runs.
    EXPECT_EQ(icons.BackEnd(), TrayBackEnd::XEmbed);
    Trayer trayer;
    ASSERT_TRUE(trayer.Started());
    EXPECT_TRUE(waitUntil([&] { return icons.IsAvailable(); }));
    // There is one embedded window per icon, so two.
    EXPECT_TRUE(waitUntil([] { return test::embeddedIcons().size() == 2; }));
    trayer.Stop();
    EXPECT_TRUE(waitUntil([&] { return !icons.IsAvailable(); }));
}

class TrayIconsOnATray : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(trayer_.Started());
        ASSERT_TRUE(waitUntil([] { return wxTaskBarIcon::IsAvailable(); }));
    }

    const test::NoSessionBus noBus_;
    Trayer trayer_;
    wxFrame owner_{nullptr, wxID_ANY, "owner"};
};

TEST_F(TrayIconsOnATray, ShowTheirPicturesAndFollowTheRefresh) {
    TrayIcons icons(owner_, [] {});
    EXPECT_FALSE(icons.IsAdded());
    icons.Add();
    EXPECT_TRUE(icons.IsAdded());
    EXPECT_TRUE(waitUntil([] { return shownPictures() == std::vector{250, 275}; }));

    icons.Update(test::busySnapshot(), test::kBusyFlags);
    EXPECT_TRUE(waitUntil([] { return shownPictures() == std::vector{274, 284}; }));

    icons.Remove();
    EXPECT_FALSE(icons.IsAdded());
    EXPECT_TRUE(waitUntil([] { return test::embeddedIcons().empty(); }));

    // A refresh while removed shows nothing, but the next add shows its pictures.
    PerfSnapshot calm;
    calm.cpuTime = 30;
    calm.diskIdle = 100;
    icons.Update(calm, DiskRead);
    // Running pending events gives a wrongly shown icon time to appear before the check.
    wxTheApp->Yield(true);
    EXPECT_TRUE(test::embeddedIcons().empty());
    icons.Add();
    // These pictures differ from those of the first Add, so the refresh made while the icons were
    // removed was kept and used.
    EXPECT_TRUE(waitUntil([] { return shownPictures() == std::vector{260, 277}; }));
}

TEST_F(TrayIconsOnATray, ClicksShowTheWindowAndTheMenusExitReachesTheOwner) {
    int shown = 0;
    int exits = 0;
    owner_.Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++exits; }, ui::CommandId(res::ID_TRAY_EXIT));
    TrayIcons icons(owner_, [&] { ++shown; });
    icons.Add();
    std::vector<test::ScreenRect> windows;
    ASSERT_TRUE(waitUntil([&] {
        windows = test::embeddedIcons();
        return windows.size() == 2;
    }));

    wxUIActionSimulator mouse;
    for (const auto& window : windows) {
        const wxPoint centre(window.x + window.width / 2, window.y + window.height / 2);
        mouse.MouseMove(centre);
        mouse.MouseDblClick();
        EXPECT_TRUE(waitUntil([&] { return shown > 0; }));
        shown = 0;

        // The menu opens at the pointer and runs its own loop; its one item lies just below.
        wxTimer choose;
        // The right click below opens a menu whose loop blocks the test, so a timer polling every
        // 50 ms chooses the item from inside that loop.
        choose.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (test::shownPopupMenu()) {
                choose.Stop();
                mouse.MouseMove(centre + wxPoint(10, 10));
                mouse.MouseClick();
            }
        });
        choose.Start(50);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        // The exit command was bound on the owner, so reaching it shows that the menu's event is
        // routed there.
        EXPECT_TRUE(waitUntil([&] { return exits == 1; }));
        exits = 0;
    }
}

}  // namespace
}  // namespace tarnel
