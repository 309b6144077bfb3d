// Build tool: writes the application icon as an XPM picture for the desktop entry.
#include <cstdio>
#include <map>
#include <string>

#include "ui/IconImage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xpm\n", argv[0]);
        return 2;
    }
    const tarnel::ui::IconImage image = tarnel::ui::applicationIconImage();
    const auto hexOf = [](tarnel::res::Rgb p) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", p.r, p.g, p.b);
        return std::string(hex);
    };
    // Each distinct colour, as hex text, gets one key character, handed out from 'a' in order of
    // first appearance.
    std::map<std::string, char> keys;
    std::string colours;
    for (const auto& p : image.pixels) {
        const std::string hex = hexOf(p);
        // emplace gives false for a colour already seen, so each colour is listed once in the
        // colour table.
        if (keys.emplace(hex, static_cast<char>('a' + keys.size())).second) {
            colours += std::string("\"") + keys[hex] + " c " + hex + "\",\n";
        }
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    constexpr int n = tarnel::ui::IconImage::kSize;
    // The values line gives width, height, colour count and one character per pixel, followed by
    // the colour table.
    std::fprintf(out, "/* XPM */\nstatic char *tarnel[] = {\n\"%d %d %zu 1\",\n%s", n, n,
                 keys.size(), colours.c_str());
    for (int y = 0; y < n; ++y) {
        std::string row;
        for (int x = 0; x < n; ++x) {
            row += keys[hexOf(image.at(x, y))];
        }
        // Every row but the last ends with a comma; the last closes the array.
        std::fprintf(out, "\"%s\"%s\n", row.c_str(), y + 1 < n ? "," : "};");
    }
    // A failed close, which can mean an unwritten buffer, gives status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
