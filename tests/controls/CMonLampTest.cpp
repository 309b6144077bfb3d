/*
 * Checks lamp painting two ways. PaintLamp, drawn into an off-screen bitmap, must fill exactly the
 * given rectangle. A CMonLamp on a shown frame must put its colour on screen inside a one-pixel
 * border, both right after ShowColour and after a forced repaint. The on-screen check reads real
 * screen pixels and retries, because mapping and painting arrive late.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "controls/CMonLamp.h"
#include "tests/controls/ControlFrame.h"

namespace tarnel {
namespace {

using test::kBlack;
using test::pixel;

constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kGrey{200, 200, 200};

TEST(PaintLamp, FillsExactlyTheRectangle) {
    wxBitmap bitmap(20, 20);
    {
        // The DC lives in its own scope so the bitmap is released before ConvertToImage reads it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        PaintLamp(dc, wxRect(2, 3, 4, 10), kCyan);
    }
    const wxImage image = bitmap.ConvertToImage();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Rectangle (2, 3, 4, 10) covers x 2..5 and y 3..12; the right and bottom edges are
            // exclusive, so x = 6 and y = 13 must stay black.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 13;
            EXPECT_EQ(pixel(image, x, y), inside ? kCyan : kBlack) << x << "," << y;
        }
    }
}

// The colour fills the client area inside a one-pixel frame and survives a repaint.
TEST(CMonLamp, ShowsItsColourAtOnceAndKeepsIt) {
    test::ControlFrame frame;
    auto* lamp = new CMonLamp;
    ASSERT_TRUE(lamp->Create(frame.get(), 1046, wxRect(30, 30, 8, 20)));
    // An 8 x 20 client area less one pixel on each side leaves 6 x 18 at (1, 1).
    EXPECT_EQ(lamp->LampRect(), wxRect(1, 1, 6, 18));
    // No colour has been shown yet, so GetColour reads false.
    EXPECT_FALSE(lamp->GetColour());
    frame.show();
    const auto shows = [&](Rgb colour) {
        return test::waitUntil([&] {
            const wxImage shown = test::screenPixels(lamp);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool inside = x >= 1 && x < 7 && y >= 1 && y < 19;
                    // A pixel fails if it has the colour outside the lamp or lacks it inside, so
                    // the frame must show some other colour.
                    if ((pixel(shown, x, y) == colour) != inside) {
                        return false;
                    }
                }
            }
            return true;
        });
    };
    lamp->ShowColour(kCyan);
    EXPECT_TRUE(shows(kCyan));
    lamp->ShowColour(kGrey);
    EXPECT_TRUE(shows(kGrey));
    // Refresh and Update on the parent force a repaint, and the lamp must still show grey
    // afterwards.
    frame.get()->Refresh();
    frame.get()->Update();
    EXPECT_TRUE(shows(kGrey));
    EXPECT_EQ(lamp->GetColour(), kGrey);
}

}  // namespace
}  // namespace tarnel
