/*
 * Builds a PNG file in memory. The pixels become rows that each start with a filter byte, zlib
 * compresses them in one call, and the result is wrapped in the signature and the IHDR, IDAT and
 * IEND chunks. putChunk writes each chunk's length, type, data and CRC, and putBigEndian gives the
 * byte order PNG requires.
 */
#include "ui/PngEncode.h"

#include <zlib.h>

#include <string_view>

namespace tarnel::ui {

namespace {

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Most significant byte first: 300 (0x12C) becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, which is why the offset is taken
    // before the type is written.
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, std::span<const res::Rgb> pixels) {
    // Each row starts with filter type 0 (none): flat pixel art compresses well without one.
    std::vector<std::uint8_t> rows;
    // One filter byte plus three bytes per pixel for each row: a 32 x 32 picture takes 32 * 97 =
    // 3104 bytes.
    rows.reserve(static_cast<std::size_t>(height * (1 + 3 * width)));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            const res::Rgb p = pixels[static_cast<std::size_t>(y * width + x)];
            rows.insert(rows.end(), {p.r, p.g, p.b});
        }
    }
    // compressBound is the most compress2 can need. compress2 writes back the size it used, and
    // the resize below keeps only that much.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace tarnel::ui
