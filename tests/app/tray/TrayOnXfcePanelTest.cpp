// The icons in a real panel: the Xfce panel on the test's display and bus hosts them as
// StatusNotifierItems, and its notification area shows their pictures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/tray/TrayIcons.h"
#include "tests/app/tray/BusyRefresh.h"
#include "tests/app/tray/PrivateBus.h"
#include "tests/app/tray/TrayWindows.h"
#include "tests/support/wx/WaitUntil.h"

namespace tarnel {
namespace {

using test::waitUntil;

// The panel runs along the top of the screen.
constexpr test::ScreenRect kPanelStrip{0, 0, 1280, 48};

// The panel draws the items at its own icon size, scaled smoothly from the nearest pixmap, so
// the pictures are recognised by their flat colours: the cells and lamps keep them exactly, and
// nothing else in a fresh panel has them.
constexpr std::uint32_t kUnlitCell = 0x008000;
constexpr std::uint32_t kLitCell = 0x00ff00;
constexpr std::uint32_t kRedLamp = 0xff0000;
constexpr std::uint32_t kCyanLamp = 0x00ffff;

bool stripShows(std::initializer_list<std::uint32_t> colours) {
    const auto strip = test::screenPixels(kPanelStrip);
    for (const std::uint32_t colour : colours) {
        // A cell or lamp drawn at 16 pixels or more keeps a few dozen pixels of its colour.
        if (std::count(strip.begin(), strip.end(), colour) < 20) {
            return false;
        }
    }
    return true;
}

class TrayOnXfcePanel : public ::testing::Test {
  protected:
    static std::string makeFolder() {
        char name[] = "/tmp/tarnel-panel-XXXXXX";
        const char* made = ::mkdtemp(name);
        return made != nullptr ? made : "";
    }
    ~TrayOnXfcePanel() override {
        panel_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_ = makeFolder();
    // The panel and the settings service the bus starts for it keep their settings here.
    test::ScopedEnv config_{"XDG_CONFIG_HOME", folder_};
    test::ScopedEnv noUserBus_{"XDG_RUNTIME_DIR", std::nullopt};
    test::PrivateBus bus_;
    std::optional<test::XfcePanel> panel_{std::in_place};
    wxFrame owner_{nullptr, wxID_ANY, "owner"};
};

TEST_F(TrayOnXfcePanel, ShowsBothPicturesAndFollowsTheRefresh) {
    ASSERT_FALSE(folder_.empty());
    ASSERT_TRUE(bus_.Started());
    ASSERT_TRUE(panel_->Started());
    TrayIcons icons(owner_, [] {});
    icons.Add();
    // A panel starting beside other tests can take a while to host items.
    ASSERT_TRUE(waitUntil([&] { return icons.BackEnd() == TrayBackEnd::StatusNotifier; },
                          std::chrono::seconds(60)));
    EXPECT_FALSE(stripShows({kLitCell}));
    EXPECT_TRUE(waitUntil([] { return stripShows({kUnlitCell}); }, std::chrono::seconds(60)));

    icons.Update(test::busySnapshot(), test::kBusyFlags);
    EXPECT_TRUE(waitUntil([] { return stripShows({kLitCell, kRedLamp, kCyanLamp}); }));
}

}  // namespace
}  // namespace tarnel
