/*
 * Tests how CMonGauge draws, mostly by reading back its off-screen image with GetImage. The gauge
 * is created in a ControlFrame and draws nothing until frame.showAndPaint; after that, every
 * ShowValue or ShowValues call redraws the image at once. expectSegments turns a string of segment
 * states into exact pixel checks against the fixed layout, and textInk finds how wide the value
 * text is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "controls/CMonGauge.h"
#include "tests/controls/ControlFrame.h"

namespace tarnel {
namespace {

using test::kBlack;
using test::kDarkGreen;
using test::kGreen;
using test::kRed;
using test::pixel;

// A 60 x 53 client area: segments at rows 4, 7, ..., 31 over columns 13..46, the gap in columns
// 29 and 30 from row 4 to 38, the text centred on column 30 from row 37.
class GaugeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The gauge is not deleted here; as a wx child window it is destroyed with its parent
        // frame.
        gauge = new CMonGauge;
        ASSERT_TRUE(gauge->Create(frame.get(), 1038, wxRect(10, 10, 60, 53)));
        ASSERT_EQ(gauge->DrawingSize(), wxSize(60, 53));
    }

    test::ControlFrame frame;
    CMonGauge* gauge = nullptr;
};

// 'U' unlit, 'h' half lit, 'L' lit, 'R' red: top segment first.
void expectSegments(const wxImage& image, const std::string& states) {
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        // Each segment takes two coloured rows and a black spacer: segment 9 uses rows 31 and 32,
        // with 33 black.
        const int row = 4 + 3 * i;
        const char s = states[static_cast<std::size_t>(i)];
        // A half-lit segment has a dark upper row and a green lower row; a red segment is red in
        // both.
        const Rgb upper = s == 'L' ? kGreen : s == 'R' ? kRed : kDarkGreen;
        const Rgb lower = s == 'U' ? kDarkGreen : s == 'R' ? kRed : kGreen;
        // Columns 12 and 47 lie just outside the bar and must stay black.
        for (int x = 12; x <= 47; ++x) {
            const bool bar = x >= 13 && x <= 46 && x != 29 && x != 30;
            EXPECT_EQ(pixel(image, x, row), bar ? upper : kBlack) << "segment " << i << " x " << x;
            EXPECT_EQ(pixel(image, x, row + 1), bar ? lower : kBlack)
                << "segment " << i << " x " << x;
            EXPECT_EQ(pixel(image, x, row + 2), kBlack) << "below segment " << i << " x " << x;
        }
    }
    for (int y = 4; y <= 36; ++y) {
        EXPECT_EQ(pixel(image, 29, y), kBlack) << "gap row " << y;
        EXPECT_EQ(pixel(image, 30, y), kBlack) << "gap row " << y;
    }
}

// Columns holding text ink in the text rows.
struct Ink {
    int left = -1;
    int right = -1;
};

Ink textInk(const wxImage& image, int top, int bottom) {
    Ink ink;
    // Any non-black pixel in the rows counts as ink; left is set at the first inked column and
    // right moves to the last.
    for (int x = 0; x < image.GetWidth(); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (pixel(image, x, y) != kBlack) {
                ink.left = ink.left < 0 ? x : ink.left;
                ink.right = x;
            }
        }
    }
    return ink;
}

// The image shows all segments lit although ShowValue(0) came before the paint, so the first paint
// draws the value set with SetFirstValue.
TEST_F(GaugeTest, DrawsNothingBeforeTheFirstPaintWhichShowsTheInitialValue) {
    gauge->SetFirstValue(100);
    gauge->ShowValue(0);
    EXPECT_FALSE(gauge->IsInitialized());
    EXPECT_FALSE(gauge->GetImage().IsOk());
    frame.showAndPaint(gauge);
    const wxImage image = gauge->GetImage();
    // Only what is shown is kept.
    ASSERT_EQ(image.GetSize(), wxSize(60, 53));
    expectSegments(image, "LLLLLLLLLL");
}

// On a scale of 100, each segment stands for 10: 57 lights six, and 52 lights five with the next
// one half lit. A second value colours as many segments red over the green, as 22 turns the top
// two lit segments red, while a second value of 0 adds no red.
TEST_F(GaugeTest, SegmentsLightFromTheBottomAndTheSecondValueInRed) {
    frame.showAndPaint(gauge);
    const struct {
        double max, value;
        std::optional<double> second;
        const char* states;
    } cases[] = {
        {100, 57, std::nullopt, "UUUULLLLLL"},  {100, 0, std::nullopt, "UUUUUUUUUU"},
        {100, -5, std::nullopt, "UUUUUUUUUU"},  {100, 52, std::nullopt, "UUUUhLLLLL"},
        {100, 100, std::nullopt, "LLLLLLLLLL"}, {100, 150, std::nullopt, "LLLLLLLLLL"},
        {200, 100, std::nullopt, "UUUUULLLLL"}, {100, 30, 57.0, "UUUURRRRRR"},
        {100, 57, 22.0, "UUUULLLLRR"},          {100, 52, 52.0, "UUUUhRRRRR"},
        {100, 57, 0.0, "UUUULLLLLL"},
    };
    for (const auto& c : cases) {
        // Names the case in any failure, since the cases share one gauge.
        SCOPED_TRACE(std::to_string(c.value) + " second " + std::to_string(c.second.value_or(-1)));
        gauge->SetFullScale(c.max);
        if (c.second) {
            gauge->ShowValues(c.value, *c.second);
        } else {
            gauge->ShowValue(c.value);
        }
        expectSegments(gauge->GetImage(), c.states);
    }
}

TEST_F(GaugeTest, ValueTextIsCentredUnderTheBar) {
    frame.showAndPaint(gauge);
    gauge->SetUnit("MB");
    gauge->ShowValue(7);
    // Rows 39 to 52 hold the text.
    const Ink narrow = textInk(gauge->GetImage(), 39, 53);
    gauge->SetDecimals(1);
    // One decimal and a minus sign widen the text on both sides, and it must still be centred near
    // column 30 without touching either edge.
    gauge->ShowValues(-123.5, 100);
    const Ink wide = textInk(gauge->GetImage(), 39, 53);
    ASSERT_GE(narrow.left, 0);
    EXPECT_LT(wide.left, narrow.left);
    EXPECT_GT(wide.right, narrow.right);
    for (const Ink& ink : {narrow, wide}) {
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 30, 1.5);
        EXPECT_GT(ink.left, 0);
        EXPECT_LT(ink.right, 59);
    }
}

TEST(ShortGauge, HasNoSegmentsButStillItsText) {
    test::ControlFrame frame;
    auto* gauge = new CMonGauge;
    ASSERT_TRUE(gauge->Create(frame.get(), 1042, wxRect(10, 10, 60, 24)));
    // The value colour is pure blue, so any green would be a segment and any blue pixel is text.
    gauge->SetValueColour(wxColour(0, 0, 255));
    frame.showAndPaint(gauge);
    gauge->ShowValue(100);
    const wxImage image = gauge->GetImage();
    int textPixels = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            const Rgb c = pixel(image, x, y);
            EXPECT_EQ(c.g, 0) << x << "," << y;
            textPixels += c.b > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 10);
}

TEST_F(GaugeTest, ShowsEachDrawingOnTheScreenAtOnce) {
    frame.showAndPaint(gauge);
    for (const double value : {57.0, 3.0}) {
        gauge->ShowValue(value);
        const wxImage image = gauge->GetImage().GetSubImage(wxRect(0, 0, 60, 53));
        // The screen is updated asynchronously, so waitUntil polls until the first 60 by 53 pixels
        // on screen equal the image, compared as 3 bytes per pixel.
        EXPECT_TRUE(test::waitUntil([&] {
            const wxImage shown = test::screenPixels(gauge);
            return std::equal(shown.GetData(), shown.GetData() + 60 * 53 * 3, image.GetData());
        })) << value;
    }
}

}  // namespace
}  // namespace tarnel
