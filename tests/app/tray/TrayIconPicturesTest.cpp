#include <gtest/gtest.h>

#include "app/tray/TrayLook.h"

namespace tarnel {
namespace {

constexpr res::Rgb kGrey{128, 128, 128};
constexpr res::Rgb kWhite{255, 255, 255};
constexpr res::Rgb kLit{0, 255, 0};
constexpr res::Rgb kUnlit{0, 128, 0};
constexpr res::Rgb kBlack{0, 0, 0};
constexpr res::Rgb kRed{255, 0, 0};
constexpr res::Rgb kCyan{0, 255, 255};

struct Sample {
    int icon;
    int x;
    int y;
    res::Rgb colour;
};

void expectSamples(std::initializer_list<Sample> samples) {
    for (const auto& s : samples) {
        const res::Rgb got = trayIconImage(s.icon).at(s.x, s.y);
        EXPECT_TRUE(got == s.colour) << "icon " << s.icon << " at " << s.x << "," << s.y << ": "
                                     << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

TEST(TrayIconPictures, ProcessorIconsLightCellsFromTheBottom) {
    expectSamples({
        // Frame: grey square, white right and bottom edge, grey between cells.
        {250, 0, 0, kGrey},
        {250, 31, 0, kWhite},
        {250, 0, 31, kWhite},
        {250, 30, 30, kGrey},
        {250, 1, 3, kGrey},
        {250, 15, 3, kGrey},
        {250, 16, 3, kGrey},
        {250, 8, 0, kGrey},
        {250, 8, 7, kGrey},
        {250, 8, 8, kGrey},
        // Cell corners of icon 250: all unlit.
        {250, 2, 1, kUnlit},
        {250, 14, 6, kUnlit},
        {250, 17, 25, kUnlit},
        {250, 29, 30, kUnlit},
        // 263: two lit on the left, three on the right.
        {263, 8, 27, kLit},
        {263, 8, 20, kLit},
        {263, 8, 12, kUnlit},
        {263, 8, 3, kUnlit},
        {263, 23, 27, kLit},
        {263, 23, 20, kLit},
        {263, 23, 12, kLit},
        {263, 23, 3, kUnlit},
        // 274: all lit; 270: the left column full, the right empty.
        {274, 2, 1, kLit},
        {274, 29, 1, kLit},
        {270, 14, 1, kLit},
        {270, 17, 30, kUnlit},
    });
}

TEST(TrayIconPictures, DiskIconsLightOneLampPerFlag) {
    expectSamples({
        // 275: four dark lamps, each with a white shadow moved two pixels right and down.
        {275, 3, 3, kBlack},
        {275, 12, 12, kBlack},
        {275, 18, 3, kBlack},
        {275, 3, 18, kBlack},
        {275, 27, 27, kBlack},
        {275, 13, 5, kWhite},
        {275, 14, 14, kWhite},
        {275, 5, 13, kWhite},
        {275, 13, 4, kGrey},
        {275, 4, 13, kGrey},
        {275, 15, 10, kGrey},
        {275, 29, 29, kWhite},
        {275, 31, 31, kWhite},
        {275, 2, 2, kGrey},
        // 284: disk write (top left, red) and pages in (bottom right, cyan).
        {284, 7, 7, kRed},
        {284, 22, 7, kBlack},
        {284, 7, 22, kBlack},
        {284, 22, 22, kCyan},
        // 281: disk read (top right, cyan) and pages out (bottom left, red).
        {281, 22, 7, kCyan},
        {281, 7, 22, kRed},
        {281, 7, 7, kBlack},
    });
}

}  // namespace
}  // namespace tarnel
