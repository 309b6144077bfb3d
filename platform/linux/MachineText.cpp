/*
 * Turns the text of /proc/meminfo, /proc/stat, /proc/diskstats, /proc/vmstat, /proc/cpuinfo and
 * single-number sysfs files into the values of a machine sample, with the TextScan helpers doing
 * the tokenizing. Each parser works on a view of text already read and returns nullopt, never
 * partial values, when the form is not met.
 */
#include "platform/linux/MachineText.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {

std::optional<MemoryKb> parseMeminfo(std::string_view text) {
    const auto total = keyedNumber(text, "MemTotal");
    const auto available = keyedNumber(text, "MemAvailable");
    const auto swap = keyedNumber(text, "SwapTotal");
    const auto committed = keyedNumber(text, "Committed_AS");
    // All four keys are required; a kernel that prints no MemAvailable gives no memory figures at
    // all.
    if (!total || !available || !swap || !committed) {
        return std::nullopt;
    }
    // MemoryKb takes committed before swap, not in the order the keys are looked up.
    return MemoryKb{*total, *available, *committed, *swap};
}

std::optional<CpuTicks> parseCpuLine(std::string_view statText) {
    auto line = takeLine(statText);
    constexpr std::string_view kPrefix = "cpu ";
    // Only the first line is looked at, and the trailing space in the prefix rejects a
    // per-processor line such as "cpu0".
    if (!line || line->substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    line->remove_prefix(kPrefix.size());
    // user nice system idle iowait irq softirq steal; kernels older than the last ones end early.
    enum { kUser, kNice, kSystem, kIdle, kIowait, kIrq, kSoftirq, kSteal, kCount };
    std::array<std::uint64_t, kCount> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto value = takeNumber(*line);
        if (!value) {
            // User, nice, system and idle are required: "cpu 10 0 5 100" gives 0 for iowait
            // through steal, while "cpu 10 0 5" gives nullopt. Fields after steal are ignored.
            if (i <= kIdle) {
                return std::nullopt;
            }
            break;
        }
        t[i] = *value;
    }
    return CpuTicks{t[kUser],   t[kNice], t[kSystem],  t[kIdle],
                    t[kIowait], t[kIrq],  t[kSoftirq], t[kSteal]};
}

std::optional<DiskLine> parseDiskstatsLine(std::string_view line) {
    // major minor name, then: reads merged sectors ms, writes merged sectors ms, in-flight,
    // io_ticks
    if (!takeNumber(line) || !takeNumber(line)) {
        return std::nullopt;
    }
    skipBlanks(line);
    const std::size_t nameEnd = line.find_first_of(" \t");
    // npos means the name is not followed by any counters.
    if (nameEnd == 0 || nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    DiskLine disk;
    disk.name = line.substr(0, nameEnd);
    line.remove_prefix(nameEnd);
    // Exactly the first ten counters after the name are read; any further fields on newer kernels
    // are ignored, and fewer than ten rejects the line.
    std::array<std::uint64_t, 10> f{};
    for (auto& value : f) {
        const auto n = takeNumber(line);
        if (!n) {
            return std::nullopt;
        }
        value = *n;
    }
    disk.sectorsRead = f[2];
    disk.sectorsWritten = f[6];
    disk.ioTicksMs = f[9];
    return disk;
}

std::optional<PagingCounts> parseVmstat(std::string_view text) {
    const auto faults = keyedNumber(text, "pgmajfault");
    const auto out = keyedNumber(text, "pswpout");
    if (!faults || !out) {
        return std::nullopt;
    }
    return PagingCounts{*faults, *out};
}

std::optional<std::uint32_t> parseCpuinfoMhz(std::string_view text) {
    const auto value = keyedText(text, "cpu MHz");
    if (!value) {
        return std::nullopt;
    }
    double mhz = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), mhz);
    // The whole value must parse, and !(mhz >= 1) also rejects NaN; e.g. "2399.998" rounds to
    // 2400.
    if (ec != std::errc() || end != value->data() + value->size() || !(mhz >= 1) || mhz > 1e6) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::lround(mhz));
}

std::optional<std::uint64_t> parseNumberFile(std::string_view text) {
    auto value = takeNumber(text);
    skipBlanks(text);
    // Only blanks and a final newline may follow the number: "3400000\n" gives 3400000, while
    // "3400000 kHz" gives nullopt.
    if (!value || !(text.empty() || text == "\n")) {
        return std::nullopt;
    }
    return value;
}

std::string_view characterLocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
    // An empty variable counts as unset, so an empty LC_ALL falls through to LC_CTYPE. The result
    // views the caller's string or a literal and is valid only while that lives.
    for (const char* name : {lcAll, lcCtype, lang}) {
        if (name != nullptr && *name != '\0') {
            return name;
        }
    }
    return "C";
}

}  // namespace tarnel::linux_platform
