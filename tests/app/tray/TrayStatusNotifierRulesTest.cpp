/*
 * Checks, without any bus or display, the pure helpers behind the StatusNotifier items. They turn
 * a tray picture into an ARGB pixmap at a given size and split a tooltip into title and
 * description. They also decide which change signals a new look needs, choose the back end, and
 * build dbusmenu labels and items from the tray menu. Each test walks a table of cases or a few
 * sizes and compares the results with expected values.
 */
#include <gtest/gtest.h>

#include "app/tray/DbusMenu.h"
#include "app/tray/TrayLook.h"
#include "res/Menus.h"

namespace tarnel {
namespace {

// Pixel (x, y) of a pixmap as R, G, B, after checking that it is opaque.
res::Rgb pixel(const std::vector<std::uint8_t>& bytes, int size, int x, int y) {
    // There are four bytes per pixel, row by row: in a 16-pixel map, (1, 2) starts at (2 * 16 + 1)
    // * 4 = 132.
    const auto at = static_cast<std::size_t>((y * size + x) * 4);
    EXPECT_EQ(bytes[at], 0xff) << x << "," << y;
    // Byte 0 is alpha, so the colour comes from the next three bytes, red first.
    return {bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

TEST(SniPixmap, The32PixelPictureIsTheDesignInNetworkOrderArgb) {
    for (const int number : {250, 274, 284}) {
        const auto image = trayIconImage(number);
        // At the design's own size of 32, every pixel must match exactly, for each picture
        // checked.
        const auto bytes = sniPixmap(image, 32);
        ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_TRUE(pixel(bytes, 32, x, y) == image.at(x, y))
                    << number << " " << x << "," << y;
            }
        }
    }
}

TEST(SniPixmap, OtherSizesKeepExactColoursAndTheWhiteEdges) {
    constexpr res::Rgb kWhite{255, 255, 255};
    constexpr res::Rgb kGrey{128, 128, 128};
    constexpr res::Rgb kRed{255, 0, 0};
    constexpr res::Rgb kCyan{0, 255, 255};
    const auto image = trayIconImage(284);  // disk write and pages in
    for (const int size : {16, 22, 48}) {
        const auto bytes = sniPixmap(image, size);
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(size * size * 4));
        // The corners are grey at top left and white at top right and bottom left, at every size.
        EXPECT_TRUE(pixel(bytes, size, 0, 0) == kGrey) << size;
        EXPECT_TRUE(pixel(bytes, size, size - 1, 0) == kWhite) << size;
        EXPECT_TRUE(pixel(bytes, size, 0, size - 1) == kWhite) << size;
        // The lamps' centres, a quarter in from each side.
        EXPECT_TRUE(pixel(bytes, size, size / 4, size / 4) == kRed) << size;
        // At size 22 the red lamp is checked at (5, 5) and the cyan one at 22 * 3 / 4 - 1 = 15,
        // both by integer division.
        EXPECT_TRUE(pixel(bytes, size, size * 3 / 4 - 1, size * 3 / 4 - 1) == kCyan) << size;
    }
    // A size of 0 yields no bytes.
    EXPECT_TRUE(sniPixmap(image, 0).empty());
}

TEST(SniToolTip, FirstLineIsTheTitleTheRestTheDescription) {
    const struct {
        const char* tip;
        const char* title;
        const char* description;
    } cases[] = {
        {"CPU=12.3%, Disk=3.0%", "CPU=12.3%, Disk=3.0%", ""},
        {"Disk W=2.0[MB], R=0.0[MB]\nPage Out=0.0, Page In=3.0", "Disk W=2.0[MB], R=0.0[MB]",
         "Page Out=0.0, Page In=3.0"},
        {"", "", ""},
        {"a\nb\nc", "a", "b\nc"},
    };
    // Only the first newline splits: "a\nb\nc" keeps "b\nc" as the description, and a tip with no
    // newline has an empty description.
    for (const auto& c : cases) {
        const SniToolTipText text = sniToolTip(c.tip);
        EXPECT_EQ(text.title, c.title);
        EXPECT_EQ(text.description, c.description);
    }
}

TEST(SniSignals, OnlyWhatAHostShowsAndThatChanged) {
    const SniLook shown{274, "CPU=100.0%, Disk=100.0%"};
    // The first flag follows the picture number and the second the tip; each is set only when that
    // part differs.
    EXPECT_EQ(sniSignals(shown, shown), (SniSignals{false, false}));
    EXPECT_EQ(sniSignals(shown, {273, shown.tip}), (SniSignals{true, false}));
    EXPECT_EQ(sniSignals(shown, {274, "CPU=99.0%, Disk=100.0%"}), (SniSignals{false, true}));
    EXPECT_EQ(sniSignals(shown, {250, "CPU=0.0%, Disk=0.0%"}), (SniSignals{true, true}));
}

TEST(TrayBackEnd, ItemsWhereAHostShowsThemElseXEmbedNeverBoth) {
    const struct {
        bool on;
        SniHost host;
        TrayBackEnd chosen;
    } cases[] = {
        {false, SniHost::Present, TrayBackEnd::None},
        {false, SniHost::Absent, TrayBackEnd::None},
        {true, SniHost::Present, TrayBackEnd::StatusNotifier},
        {true, SniHost::Absent, TrayBackEnd::XEmbed},
        {true, SniHost::Unknown, TrayBackEnd::None},
    };
    // Switched off, no back end is chosen whatever the host. With the host Unknown none is chosen
    // either, so neither kind is picked before the host is known.
    for (const auto& c : cases) {
        EXPECT_EQ(chooseTrayBackEnd(c.on, c.host), c.chosen)
            << c.on << " " << static_cast<int>(c.host);
    }
}

TEST(DbusMenu, LabelsMarkMnemonicsAsDbusMenusDo) {
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"Exit", "Exit"}, {"E&xit", "E_xit"}, {"Save && Exit", "Save & Exit"},
        {"a_b", "a__b"},  {"end&", "end"},
    };
    for (const auto& c : cases) {
        // An & before a letter becomes _, && becomes a literal &, a literal _ is doubled, and a
        // trailing & is dropped.
        EXPECT_EQ(dbusMenuLabel(c.text), c.label) << c.text;
    }
    // The tray menu resource gives one item, Exit, carrying the exit command's id.
    const auto items = dbusMenuItems(res::kTrayMenu);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, res::ID_TRAY_EXIT);
    EXPECT_EQ(items[0].label, "Exit");
}

}  // namespace
}  // namespace tarnel
