// Build tool: writes the application icon at one size as a PNG file for the desktop's icon theme.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "ui/IconImage.h"
#include "ui/PngEncode.h"

int main(int argc, char** argv) {
    int size = 0;
    // With any other argument count the text is empty, which fails to parse, and the check below
    // rejects it.
    const std::string_view sizeText = argc == 3 ? argv[1] : "";
    const auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The size must be the whole first argument and lie from 1 to 1024: "64px" or "0" prints the
    // usage and exits with 2.
    if (argc != 3 || parsed.ec != std::errc{} || parsed.ptr != sizeText.data() + sizeText.size() ||
        size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const auto pixels = tarnel::ui::scaleIcon(tarnel::ui::applicationIconImage(), size);
    const auto png = tarnel::ui::encodePng(size, size, pixels);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    // An empty encoding counts as a failure, as does a short write.
    const bool written = !png.empty() && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: not written\n", argv[2]);
        // A file that failed is removed so that no partial PNG is left behind.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
