#include "record/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/watch/CycleSetting.h"
#include "platform/ShownText.h"

namespace tarnel::record {

const std::string_view kUsage =
    "Usage: tarnel\n"
    "       tarnel record (--pid PID | --file PATH) [--cycle MS] [--for DURATION] [--count N]\n"
    "                     [--out FILE] [--quiet]\n"
    "       tarnel --help | --version\n";

const std::string_view kHelp =
    "Tarnel watches one process and the load of the whole machine.\n"
    "\n"
    "Usage: tarnel\n"
    "       tarnel record (--pid PID | --file PATH) [--cycle MS] [--for DURATION] [--count N]\n"
    "                     [--out FILE] [--quiet]\n"
    "       tarnel --help | --version\n"
    "\n"
    "Without arguments Tarnel opens its window, which needs a display.\n"
    "\n"
    "tarnel record watches one process without a window and needs no display:\n"
    "  --pid PID        the process with this identifier; the record ends when it ends\n"
    "  --file PATH      a process started from this executable file, which must exist: waits\n"
    "                   for one, and follows the program across restarts as one series; paths\n"
    "                   are compared byte for byte, case included (a script's processes run\n"
    "                   its interpreter, so they never match)\n"
    "  --cycle MS       milliseconds between samples, 100 to 5000 (default 1000); a number\n"
    "                   outside is brought into that range, with a note on standard error\n"
    "  --for DURATION   stop after this long: seconds, or a number with an s, m or h suffix;\n"
    "                   at least one cycle\n"
    "  --count N        stop after N samples; with both, whichever comes first ends the\n"
    "                   record, and with neither it runs until interrupted (SIGINT, SIGTERM,\n"
    "                   SIGHUP)\n"
    "  --out FILE       write the watch log to FILE as the record goes: the process line, the\n"
    "                   column titles, then one tab-separated row per sample, numbered from 1,\n"
    "                   every sample of the run. FILE is written in place, as a shell's\n"
    "                   redirection writes it, and keeps its owner, mode and links; its old\n"
    "                   contents go only when the first sample comes. A FILE that another\n"
    "                   record is writing is refused; a FIFO or a device is written as a stream\n"
    "  --quiet          no line per sample on standard output\n"
    "\n"
    "The record takes its baseline at the start and sample n n cycles later: --for D at a\n"
    "cycle of C gives D / C samples, and --count N ends N cycles after the start (with\n"
    "--file, after the program is found).\n"
    "\n"
    "Without --quiet every sample prints one line: its number, the local time, CPU % (all,\n"
    "kernel, user), memory usage and peak, private memory and peak, and the bytes read and\n"
    "written since the first sample. The column titles repeat every 20 lines.\n"
    "\n"
    "SIGINT, SIGTERM and SIGHUP end the record at once, also while it waits for a reader of\n"
    "a FIFO or for room on standard output.\n"
    "\n"
    "  --help           print this help and exit\n"
    "  --version        print the name and version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  success; a record ended by a signal is a success, with every sample so far written\n"
    "  1  the record failed: the process does not exist or cannot be read, the --file PATH\n"
    "     does not exist, FILE cannot be written or another record writes it, or a write\n"
    "     failed part-way (a full disk); or the window found no display\n"
    "  2  the command line is wrong\n";

namespace {

using Words = std::span<const std::string_view>;

CommandLineError error(std::string text) {
    return {std::move(text)};
}

// What the user typed, in quotes, with control characters shown as escapes so that the message
// stays one line.
std::string quoted(std::string_view s) {
    std::string text(1, '"');
    text.append(shownText(s));
    text.push_back('"');
    return text;
}

// Decimal digits with an optional leading minus; out of range saturates, so that a huge cycle
// is still a number to clamp.
std::optional<std::int64_t> integer(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return text.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    }
    return end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// Seconds, or a number with an s, m or h suffix; a decimal fraction is allowed. Null with the
// reason when it is not one, is negative or is zero.
std::variant<std::int64_t, std::string> duration(std::string_view text) {
    double unitMs = 1000;
    std::string_view number = text;
    if (!number.empty()) {
        switch (number.back()) {
            case 's':
                number.remove_suffix(1);
                break;
            case 'm':
                unitMs = 60000;
                number.remove_suffix(1);
                break;
            case 'h':
                unitMs = 3600000;
                number.remove_suffix(1);
                break;
            default:
                break;
        }
    }
    const bool negative = number.starts_with('-');
    const std::string_view magnitude = negative ? number.substr(1) : number;
    double value = 0;
    const auto [end, ec] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(),
                                           value, std::chars_format::fixed);
    if (magnitude.empty() || magnitude.front() == '+' || ec != std::errc() ||
        end != magnitude.data() + magnitude.size() || !std::isfinite(value)) {
        return "--for needs a duration (seconds, or a number with s, m or h), not " + quoted(text);
    }
    if (negative && value != 0) {
        return "--for cannot be negative: " + quoted(text);
    }
    const double ms = value * unitMs;
    // Beyond a thousand years is as good as for ever, and stays far inside 64 bits.
    constexpr double kLongestMs = 1000.0 * 365.25 * 24 * 3600 * 1000;
    if (ms < 1) {
        return "--for must be longer than zero: " + quoted(text);
    }
    return static_cast<std::int64_t>(std::min(ms, kLongestMs));
}

class RecordParser {
  public:
    ParsedCommandLine parse(Words words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::string_view word = words[i];
            if (word == "--help") {
                return CommandLine{Command::Help, {}, {}};
            }
            if (word == "--quiet") {
                if (std::exchange(line_.record.quiet, true)) {
                    return twice(word);
                }
                continue;
            }
            std::string_view value;
            if (const std::size_t eq = word.find('=');
                word.starts_with("--") && eq != std::string_view::npos) {
                value = word.substr(eq + 1);
                word = word.substr(0, eq);
            } else if (isValued(word)) {
                if (i + 1 == words.size()) {
                    return error(std::string(word) + " needs a value");
                }
                value = words[++i];
            }
            if (auto failed = option(word, value)) {
                return *failed;
            }
        }
        const RecordOptions& r = line_.record;
        if (r.pid && r.file) {
            return error("give one target, --pid or --file, not both");
        }
        if (!r.pid && !r.file) {
            return error("record needs a target: --pid PID or --file PATH");
        }
        if (r.forMs && *r.forMs < r.cycleMs) {
            return error("--for " + std::to_string(*r.forMs) + " ms is shorter than one cycle (" +
                         std::to_string(r.cycleMs) + " ms) and would take no sample");
        }
        return line_;
    }

  private:
    static bool isValued(std::string_view word) {
        return word == "--pid" || word == "--file" || word == "--cycle" || word == "--for" ||
               word == "--count" || word == "--out";
    }

    static CommandLineError twice(std::string_view option) {
        return error(std::string(option) + " is given twice");
    }

    std::optional<CommandLineError> option(std::string_view name, std::string_view value) {
        RecordOptions& r = line_.record;
        if (name == "--quiet") {
            return error("--quiet takes no value");
        }
        if (!isValued(name)) {
            return error("unknown option " + quoted(name));
        }
        if (!seen_.insert(name)) {
            return twice(name);
        }
        if (name == "--pid") {
            const auto pid = integer(value);
            if (!pid || *pid <= 0 || *pid > std::numeric_limits<std::int32_t>::max()) {
                return error("--pid needs a process identifier, not " + quoted(value));
            }
            r.pid = static_cast<std::int32_t>(*pid);
        } else if (name == "--file") {
            if (value.empty()) {
                return error("--file needs a path");
            }
            r.file = std::string(value);
        } else if (name == "--cycle") {
            const auto ms = integer(value);
            if (!ms) {
                return error("--cycle needs a number of milliseconds, not " + quoted(value));
            }
            r.cycleMs =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(*ms, kCycleMinMs, kCycleMaxMs));
            if (r.cycleMs != *ms) {
                line_.cycleNote = "cycle " + std::string(value) + " ms is outside " +
                                  std::to_string(kCycleMinMs) + " to " +
                                  std::to_string(kCycleMaxMs) + "; using " +
                                  std::to_string(r.cycleMs) + " ms";
            }
        } else if (name == "--for") {
            auto ms = duration(value);
            if (auto* reason = std::get_if<std::string>(&ms)) {
                return error(std::move(*reason));
            }
            r.forMs = std::get<std::int64_t>(ms);
        } else if (name == "--count") {
            const auto n = integer(value);
            if (!n || *n <= 0) {
                return error("--count needs a number of samples above 0, not " + quoted(value));
            }
            r.count = *n;
        } else {
            if (value.empty()) {
                return error("--out needs a file name");
            }
            r.out = std::string(value);
        }
        return std::nullopt;
    }

    // The valued options met so far.
    struct Seen {
        std::string_view names[6];
        std::size_t size = 0;
        bool insert(std::string_view name) {
            for (std::size_t i = 0; i < size; ++i) {
                if (names[i] == name) {
                    return false;
                }
            }
            names[size++] = name;
            return true;
        }
    };

    CommandLine line_{Command::Record, {}, {}};
    Seen seen_;
};

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
    if (args.empty()) {
        return CommandLine{};
    }
    const std::string_view first = args.front();
    if (first == "record") {
        return RecordParser().parse(args.subspan(1));
    }
    if ((first == "--help" || first == "--version") && args.size() == 1) {
        return CommandLine{first == "--help" ? Command::Help : Command::Version, {}, {}};
    }
    if (first == "--help" || first == "--version") {
        return error(std::string(first) + " takes no arguments");
    }
    return error(first.starts_with("-") ? "unknown option " + quoted(first)
                                        : "unknown command " + quoted(first));
}

}  // namespace tarnel::record
