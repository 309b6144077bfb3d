/*
 * Turns machine figures into a tray picture number and a tooltip. level buckets a percentage, the
 * numbers combine buckets or flag bits, and the tips use one-decimal figures cut to kMaxTipLength.
 */
#include "app/tray/TrayIconChoice.h"

#include <charconv>
#include <initializer_list>

#include "res/Resource.h"

namespace tarnel {
namespace {

// The value in fixed notation with one decimal, as "%0.1f" in the C locale.
std::string oneDecimal(double value) {
    // The largest double in fixed notation has 309 integer digits, so 400 chars hold it with its
    // sign, point and decimal.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

std::string cut(std::string text) {
    if (text.size() > kMaxTipLength) {
        text.resize(kMaxTipLength);
    }
    return text;
}

}  // namespace

int level(double percent) {
    int lit = 0;
    // Each bound passed lights one more cell; a NaN fails every comparison, so it reaches 4.
    for (const double bound : {5.0, 30.0, 55.0, 80.0}) {
        if (percent < bound) {
            return lit;
        }
        ++lit;
    }
    return lit;
}

int processorIconNumber(double cpu, double disk) {
    // cpu 40 and disk 3 give levels 2 and 0, so IDI_CPU_FIRST + 10; the 25 pairs use 25 numbers.
    return res::IDI_CPU_FIRST + 5 * level(cpu) + level(disk);
}

int diskIconNumber(ActivityFlags flags) {
    return res::IDI_DISK_FIRST + static_cast<int>(flags & 15u);
}

std::string processorTip(double cpu, double disk) {
    return cut("CPU=" + oneDecimal(cpu) + "%, Disk=" + oneDecimal(disk) + "%");
}

std::string diskTip(double writeRate, double readRate, double pagesOutRate, double pagesInRate) {
    constexpr double kMegabyte = 1048576.0;
    return cut("Disk W=" + oneDecimal(writeRate / kMegabyte) + "[MB], R=" +
               oneDecimal(readRate / kMegabyte) + "[MB]\nPage Out=" + oneDecimal(pagesOutRate) +
               ", Page In=" + oneDecimal(pagesInRate));
}

}  // namespace tarnel
