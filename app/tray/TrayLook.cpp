/*
 * Gathers the tray's toolkit-free decisions. It turns machine figures into picture numbers and
 * tooltips, and paints the pictures along with their host byte form. It also splits a tooltip for
 * a host, works out the change signals between two looks and chooses the notification area. None
 * of these functions keeps state between calls.
 */
#include "app/tray/TrayLook.h"

#include <charconv>
#include <initializer_list>

#include "res/Icons.h"
#include "res/Resource.h"

namespace tarnel {
namespace {

// The value in fixed notation with one decimal, as "%0.1f" in the C locale.
std::string oneDecimal(double value) {
    // The largest double in fixed notation has 309 integer digits, well inside 400 chars.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

std::string cut(std::string text) {
    if (text.size() > kMaxTipLength) {
        // Cuts at kMaxTipLength bytes; shorter tips stay whole.
        text.resize(kMaxTipLength);
    }
    return text;
}

}  // namespace

int level(double percent) {
    int lit = 0;
    // Percent 30 is not below 30, so it passes two bounds and lights 2 cells; a NaN passes all
    // four.
    for (const double bound : {5.0, 30.0, 55.0, 80.0}) {
        if (percent < bound) {
            return lit;
        }
        ++lit;
    }
    return lit;
}

int processorIconNumber(double cpu, double disk) {
    return res::IDI_CPU_FIRST + 5 * level(cpu) + level(disk);
}

int diskIconNumber(ActivityFlags flags) {
    // Only the low four flag bits count, giving 16 pictures from IDI_DISK_FIRST.
    return res::IDI_DISK_FIRST + static_cast<int>(flags & 15u);
}

std::string processorTip(double cpu, double disk) {
    return cut("CPU=" + oneDecimal(cpu) + "%, Disk=" + oneDecimal(disk) + "%");
}

std::string diskTip(double writeRate, double readRate, double pagesOutRate, double pagesInRate) {
    constexpr double kMegabyte = 1048576.0;
    // Bytes per second divided by 1048576 show as MB: 2097152 prints 2.0.
    return cut("Disk W=" + oneDecimal(writeRate / kMegabyte) + "[MB], R=" +
               oneDecimal(readRate / kMegabyte) + "[MB]\nPage Out=" + oneDecimal(pagesOutRate) +
               ", Page In=" + oneDecimal(pagesInRate));
}

ui::IconImage trayIconImage(int number) {
    ui::IconImage image;
    image.fill({0, 0, res::kIconSize - 1, res::kIconSize - 1}, res::kTrayBackground);
    for (const auto& edge : res::kTrayEdges) {
        image.fill(edge, res::kTrayEdge);
    }
    if (number >= res::IDI_CPU_FIRST && number < res::IDI_DISK_FIRST) {
        const int index = number - res::IDI_CPU_FIRST;
        // Index 7 gives {1, 2}: one cell lit in column 0, two in column 1.
        const int lit[2] = {index / 5, index % 5};
        for (int column = 0; column < 2; ++column) {
            for (int n = 0; n < res::kCellsPerColumn; ++n) {
                image.fill(res::kCells[column][n],
                           n < lit[column] ? res::kCellLit : res::kCellUnlit);
            }
        }
    } else if (number >= res::IDI_DISK_FIRST && number <= res::IDI_TRAY_LAST) {
        const int flags = number - res::IDI_DISK_FIRST;
        for (int bit = 0; bit < 4; ++bit) {
            const res::PixelRect& lamp = res::kLamps[bit];
            const int shift = res::kLampShadowOffset;
            image.fill(
                {lamp.left + shift, lamp.top + shift, lamp.right + shift, lamp.bottom + shift},
                res::kLampShadow);
            image.fill(lamp, (flags & (1 << bit)) != 0 ? res::kLampLit[bit] : res::kLampOff);
        }
    }
    return image;
}

std::vector<std::uint8_t> sniPixmap(const ui::IconImage& image, int size) {
    std::vector<std::uint8_t> bytes;
    if (size <= 0) {
        return bytes;
    }
    bytes.reserve(static_cast<std::size_t>(size * size * 4));
    // Each target pixel takes the design pixel under its centre.
    const auto source = [size](int i) { return (2 * i + 1) * ui::IconImage::kSize / (2 * size); };
    // Size 16 with a kSize of 32 reads design pixels 1, 3, ..., 31; no index reaches kSize, since
    // 2i + 1 < 2 * size.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const res::Rgb c = image.at(source(x), source(y));
            bytes.insert(bytes.end(), {0xff, c.r, c.g, c.b});
        }
    }
    return bytes;
}

SniToolTipText sniToolTip(std::string_view tip) {
    // A tip without a newline is all title with an empty description; with one, the newline itself
    // goes to neither part.
    const std::size_t end = tip.find('\n');
    if (end == std::string_view::npos) {
        return {std::string(tip), {}};
    }
    return {std::string(tip.substr(0, end)), std::string(tip.substr(end + 1))};
}

SniSignals sniSignals(const SniLook& shown, const SniLook& next) {
    // Each signal is set only for the part that differs, so an unchanged look asks for none.
    return {shown.picture != next.picture, shown.tip != next.tip};
}

TrayBackEnd chooseTrayBackEnd(bool iconsOn, SniHost host) {
    if (!iconsOn) {
        return TrayBackEnd::None;
    }
    switch (host) {
        case SniHost::Present:
            return TrayBackEnd::StatusNotifier;
        case SniHost::Absent:
            return TrayBackEnd::XEmbed;
        // Unknown chooses nothing yet, so neither kind shows while the bus is still being asked.
        case SniHost::Unknown:
            break;
    }
    return TrayBackEnd::None;
}

}  // namespace tarnel
