// The application icon as the build writes it into the icon theme, read back by ImageMagick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/IconImage.h"

namespace tarnel::ui {
namespace {

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    pclose(pipe);
    return text;
}

std::string iconFile(int size) {
    return std::string(TARNEL_ICON_THEME_DIR) + "/" + std::to_string(size) + "x" +
           std::to_string(size) + "/apps/" + TARNEL_APP_ID + ".png";
}

// The design pixel under the centre of pixel `at` of an icon `size` pixels wide.
int designCoordinate(int at, int size) {
    return static_cast<int>(std::floor((at + 0.5) * IconImage::kSize / size));
}

TEST(IconPng, EveryThemeSizeShowsTheDesignPixelUnderEachPixelsCentre) {
    // 64, 128 and 256 turn each design pixel into a uniform block; 16 keeps one pixel of each
    // 2 x 2 block; 22, 24 and 48 repeat or drop whole rows and columns. No size blends colours.
    const IconImage design = applicationIconImage();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string file = iconFile(size);
        ASSERT_EQ(output("/usr/bin/identify -format '%m %w %h' '" + file + "'"),
                  "PNG " + std::to_string(size) + " " + std::to_string(size));
        const std::string rgb = output("/usr/bin/convert '" + file + "' -depth 8 rgb:-");
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(3 * size * size));
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const auto at = static_cast<std::size_t>(3 * (y * size + x));
                const res::Rgb got{static_cast<std::uint8_t>(rgb[at]),
                                   static_cast<std::uint8_t>(rgb[at + 1]),
                                   static_cast<std::uint8_t>(rgb[at + 2])};
                const res::Rgb want =
                    design.at(designCoordinate(x, size), designCoordinate(y, size));
                if (!(got == want) && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got.r) << ","
                                  << int(got.g) << "," << int(got.b) << " instead of "
                                  << int(want.r) << "," << int(want.g) << "," << int(want.b);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace tarnel::ui
