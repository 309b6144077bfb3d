#include "platform/linux/ProcessText.h"

#include <array>
#include <limits>

#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {

std::optional<StatFields> parseStat(std::string_view text) {
    // The command name between the first '(' and the last ')' may hold any character, so the
    // numbered fields are counted only after the last ')'.
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(close + 1);
    skipBlanks(rest);
    // Field 3 is the one-letter state; fields 4 on are numbers (some may be negative, none of
    // those this reads).
    if (rest.empty() || rest.front() == '\n') {
        return std::nullopt;
    }
    const char state = rest.front();
    rest.remove_prefix(1);
    constexpr int kParent = 4;
    constexpr int kUtime = 14;
    constexpr int kStime = 15;
    constexpr int kCutime = 16;
    constexpr int kCstime = 17;
    constexpr int kStartTime = 22;
    std::array<std::uint64_t, kStartTime + 1> fields{};
    for (int field = 4; field <= kStartTime; ++field) {
        skipBlanks(rest);
        if (!rest.empty() && rest.front() == '-') {
            rest.remove_prefix(1);
        }
        const auto value = takeNumber(rest);
        if (!value) {
            return std::nullopt;
        }
        fields[static_cast<std::size_t>(field)] = *value;
    }
    if (fields[kParent] > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return StatFields{state,
                      static_cast<std::uint32_t>(fields[kParent]),
                      fields[kUtime],
                      fields[kStime],
                      fields[kCutime],
                      fields[kCstime],
                      fields[kStartTime]};
}

std::optional<IoFields> parseIo(std::string_view text) {
    const auto rchar = keyedNumber(text, "rchar");
    const auto wchar = keyedNumber(text, "wchar");
    const auto syscr = keyedNumber(text, "syscr");
    const auto syscw = keyedNumber(text, "syscw");
    if (!rchar || !wchar || !syscr || !syscw) {
        return std::nullopt;
    }
    return IoFields{*rchar, *wchar, *syscr, *syscw};
}

std::optional<MemoryFields> parseStatusMemory(std::string_view text) {
    // Every status file names the process's Pid before any Vm line; without it the text is not a
    // whole status file.
    if (!keyedNumber(text, "Pid")) {
        return std::nullopt;
    }
    const auto rss = keyedNumber(text, "VmRSS");
    const auto hwm = keyedNumber(text, "VmHWM");
    const auto data = keyedNumber(text, "VmData");
    const auto stack = keyedNumber(text, "VmStk");
    if (!rss && !hwm && !data && !stack) {
        return MemoryFields{};
    }
    if (!rss || !hwm || !data || !stack) {
        return std::nullopt;
    }
    return MemoryFields{*rss, *hwm, *data + *stack};
}

}  // namespace tarnel::linux_platform
