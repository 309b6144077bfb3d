/*
 * Turns the program's arguments into a CommandLine or a CommandLineError. parseCommandLine
 * dispatches on the first word: record and plot go to an OptionParser subclass, while view, --help
 * and --version are checked in place. OptionParser walks the words once. It splits "--name=value"
 * or takes the next word as the value of names that isValued accepts, refuses repeats, and hands
 * each option to the subclass's option(), which checks the value and stores it in line_; finish()
 * then checks how the options combine and returns the line. Helpers read integers, durations,
 * image names, sizes and plot times, and quote user text in messages through shownText.
 */
#include "record/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/watch/CycleSetting.h"
#include "platform/ShownText.h"

namespace tarnel::record {

// The same usage lines open kHelp, so the two texts change together.
const std::string_view kUsage =
    "Usage: tarnel\n"
    "       tarnel record (--pid PID | --file PATH) [--cycle MS] [--for DURATION] [--count N]\n"
    "                     [--out FILE] [--format FORMAT] [--textfile-dir DIR] [--label-pid]\n"
    "                     [--plot IMAGE] [--quiet] [--tree]\n"
    "       tarnel record [OPTION...] -- COMMAND [ARGUMENT...]\n"
    "       tarnel plot FILE --out IMAGE [--show QUANTITY,...] [--from TIME] [--to TIME]\n"
    "                   [--size WxH]\n"
    "       tarnel view FILE\n"
    "       tarnel --help | --version\n";

const std::string_view kHelp =
    "Tarnel watches one process and the load of the whole machine.\n"
    "\n"
    "Usage: tarnel\n"
    "       tarnel record (--pid PID | --file PATH) [--cycle MS] [--for DURATION] [--count N]\n"
    "                     [--out FILE] [--format FORMAT] [--textfile-dir DIR] [--label-pid]\n"
    "                     [--plot IMAGE] [--quiet] [--tree]\n"
    "       tarnel record [OPTION...] -- COMMAND [ARGUMENT...]\n"
    "       tarnel plot FILE --out IMAGE [--show QUANTITY,...] [--from TIME] [--to TIME]\n"
    "                   [--size WxH]\n"
    "       tarnel view FILE\n"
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
    "  --tree           the process with its descendants, as one: CPU time, memory and bytes\n"
    "                   read and written summed over the process and every descendant, with\n"
    "                   the time of descendants that ended and were reaped within the tree;\n"
    "                   memory peaks are the highest sums seen. A new descendant counts from\n"
    "                   the cycle after it appears, and one re-parented out of the tree is\n"
    "                   followed while it lives. The number of processes is a last column of\n"
    "                   the line per sample and of the log (process_count in csv and jsonl,\n"
    "                   the gauge tarnel_process_tree_processes in the metrics). With --pid\n"
    "                   the record ends when the process and every descendant followed have\n"
    "                   ended\n"
    "  -- COMMAND [ARGUMENT...]\n"
    "                   start COMMAND, found on the PATH as a shell finds it, without a shell:\n"
    "                   each ARGUMENT reaches it as given; it shares Tarnel's standard input,\n"
    "                   output and error. The record starts with it and ends when it ends;\n"
    "                   see \"A command\" below\n"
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
    "  --format FORMAT  what --out writes: tsv, the watch log above (the default); csv, by\n"
    "                   RFC 4180 with CRLF line ends, a header naming each column with its\n"
    "                   unit, ISO 8601 UTC times, one row per sample and a \"restart\" row\n"
    "                   whenever a followed program starts again; jsonl, one JSON object per\n"
    "                   sample, keys with units; openmetrics, the latest sample as metrics in\n"
    "                   the OpenMetrics text format with its time, FILE replaced whole each\n"
    "                   cycle. Counters (CPU seconds, bytes read and written) run over the\n"
    "                   whole record, across restarts. Paths are written as the log shows\n"
    "                   them: valid UTF-8, a backslash doubled, control characters and bytes\n"
    "                   that are no UTF-8 as backslash escapes\n"
    "  --textfile-dir DIR  also write the latest sample as DIR/tarnel_NAME.prom for\n"
    "                   node_exporter's textfile collector, NAME the executable's name with\n"
    "                   other characters than letters, digits, _, - and . as _; replaced whole\n"
    "                   each cycle (a temporary file in DIR, then a rename), without times\n"
    "  --label-pid      give the metrics a pid label (a new series at every restart)\n"
    "  --plot IMAGE     when the record ends, draw CPU and memory usage over its whole time\n"
    "                   into IMAGE (.png or .svg), as tarnel plot does; from the log of --out,\n"
    "                   or from a temporary one without it\n"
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
    "a FIFO or for room on standard output; while a command runs, they go to the command.\n"
    "\n"
    "A command runs as Tarnel's child, and Tarnel is its subreaper: a process it starts whose\n"
    "parent ends comes to Tarnel, which reaps it when it ends. The record measures the command\n"
    "from its start; with --tree a last sample is taken as it ends and holds all that it and\n"
    "its tree used, without it the last sample is the last one taken while it ran. --for and\n"
    "--count may end the record sooner, and Tarnel still waits for the command. Processes the\n"
    "command started that still run when it ends are not waited for and go on running, as\n"
    "with time. SIGINT, SIGTERM and SIGHUP are passed on to the command (unless the terminal\n"
    "sent them, which reaches the command itself) and the record goes on until it ends. At\n"
    "the end one line gives the kernel's account of the processor time of the command and of\n"
    "every descendant that had ended by then (getrusage RUSAGE_CHILDREN): user and system\n"
    "seconds.\n"
    "\n"
    "tarnel plot draws a watch log (written by the window's Save or by tarnel record) as a\n"
    "time chart into a PNG or SVG image, without a display:\n"
    "  --out IMAGE      the image to write: its name ends in .png or .svg\n"
    "  --show Q,...     the quantities to draw, by column title (\"CPU[%]\", \"IO Read\") or\n"
    "                   its first words (CPU, Memory, \"Perf.Disk Read\"): the first column\n"
    "                   that matches; default CPU[%] and Memory Usage\n"
    "  --from TIME      the start of the time shown, default the first sample; TIME is a\n"
    "  --to TIME        local YYYY/MM/DD HH:MM[:SS] (or YYYY-MM-DD), a time of day HH:MM[:SS]\n"
    "                   on the log's first day or the day after, +DURATION after the first\n"
    "                   sample or -DURATION before the last (seconds, or with s, m or h)\n"
    "  --size WxH       the image's size in pixels (default 1200x600), 64 to 16384 a side\n"
    "Each quantity has its colour and legend entry, each unit its axis; gaps in time (a\n"
    "program that restarted, a record stopped and started) show as bands without lines.\n"
    "\n"
    "tarnel view opens the log viewer window on FILE; it needs a display.\n"
    "\n"
    "  --help           print this help and exit\n"
    "  --version        print the name and version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  success; a record ended by a signal is a success, with every sample so far written\n"
    "  1  the record failed: the process does not exist or cannot be read, the --file PATH\n"
    "     does not exist, FILE cannot be written or another record writes it, or a write\n"
    "     failed part-way (a full disk); the plot failed: its log cannot be read, is not a\n"
    "     Tarnel log or holds no sample, a quantity of --show is not in it, the time shown\n"
    "     is empty, or the image cannot be written; or the window found no display\n"
    "  2  the command line is wrong\n"
    "With a command, Tarnel exits with the command's status: its exit code, or 128 + the\n"
    "number of the signal that ended it, as a shell gives it; 127 when the command is not\n"
    "found, 126 when it cannot be run, 125 when the record failed (as for 1 above) and 2\n"
    "when the command line is wrong.\n";

namespace {

using Words = std::span<const std::string_view>;

CommandLineError error(std::string text) {
    return {std::move(text)};
}

// What the user typed, in quotes, with control characters shown as escapes so that the message
// stays one line.
std::string quoted(std::string_view s) {
    // shownText escapes control characters, so a message quoting user input stays on one line.
    std::string text(1, '"');
    text.append(shownText(s));
    text.push_back('"');
    return text;
}

// Decimal digits with an optional leading minus; out of range saturates, so that a huge cycle
// is still a number to clamp.
std::optional<std::int64_t> integer(std::string_view text) {
    // A minus is allowed and a plus is not; the digit check turns away "", "-", "+5", " 5" and
    // "1.5" before from_chars parses the whole text, sign included.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Saturation keeps a huge value a number: "99999999999999999999" becomes the int64 maximum,
    // which --cycle clamps to its top and --pid rejects as above the int32 range.
    if (ec == std::errc::result_out_of_range) {
        return text.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    }
    return end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// Seconds, or a number with an s, m or h suffix; a decimal fraction is allowed. The reason
// when it is not one, is negative or is zero.
std::variant<std::int64_t, std::string> duration(std::string_view option, std::string_view text) {
    // A bare number counts in seconds.
    double unitMs = 1000;
    std::string_view number = text;
    if (!number.empty()) {
        // Only the last character can be a unit: "10m" gives 10 × 60000 = 600000 ms and "1.5h"
        // gives 5400000 ms, while "10ms" fails below because "10m" is not a number.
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
    // The sign is taken off by hand so that a negative duration gets its own message; "-0" passes
    // this step and then fails as not longer than zero.
    const bool negative = number.starts_with('-');
    const std::string_view magnitude = negative ? number.substr(1) : number;
    double value = 0;
    // chars_format::fixed refuses exponents, so "1e3" is not a duration.
    const auto [end, ec] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(),
                                           value, std::chars_format::fixed);
    const std::string name(option);
    if (magnitude.empty() || magnitude.front() == '+' || ec != std::errc() ||
        end != magnitude.data() + magnitude.size() || !std::isfinite(value)) {
        return name + " needs a duration (seconds, or a number with s, m or h), not " +
               quoted(text);
    }
    // A negative zero falls through to the zero check below.
    if (negative && value != 0) {
        return name + " cannot be negative: " + quoted(text);
    }
    const double ms = value * unitMs;
    // Beyond a thousand years is as good as for ever, and stays far inside 64 bits.
    constexpr double kLongestMs = 1000.0 * 365.25 * 24 * 3600 * 1000;
    // Anything under one millisecond is refused: "0.0005" is 0.5 ms. The cap of a thousand years,
    // about 3.16e13 ms, keeps the cast below far inside int64.
    if (ms < 1) {
        return name + " must be longer than zero: " + quoted(text);
    }
    return static_cast<std::int64_t>(std::min(ms, kLongestMs));
}

// An image file name: it ends in .png or .svg.
std::optional<CommandLineError> imageName(std::string_view option, std::string_view value) {
    // The last four characters are lowercased, so "chart.PNG" is accepted; a name that is only
    // ".png" fails the length check.
    std::string end(value.substr(value.size() >= 4 ? value.size() - 4 : 0));
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (value.size() <= 4 || (end != ".png" && end != ".svg")) {
        return error(std::string(option) + " needs an image name ending in .png or .svg, not " +
                     quoted(value));
    }
    return std::nullopt;
}

// Exactly width digits at text[at..] as a number, or -1.
int digitsAt(std::string_view text, std::size_t at, std::size_t width) {
    // Width digits past the end of the text count as a failure.
    if (at + width > text.size()) {
        return -1;
    }
    int v = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// "HH:MM" or "HH:MM:SS" at text[at..], to its end.
bool timeOfDay(std::string_view text, std::size_t at, PlotTime& t) {
    // Callers pass at 0, or 11 with more than 11 characters, so size does not wrap.
    const std::size_t size = text.size() - at;
    t.hour = digitsAt(text, at, 2);
    // Minute is -1 when the colon is missing, which fails the range check below.
    t.minute = size >= 5 && text[at + 2] == ':' ? digitsAt(text, at + 3, 2) : -1;
    t.second = 0;
    // Only 5 or 8 characters are accepted: "09:05" and "09:05:02" pass, while "9:05" and "09:05:2"
    // do not.
    if (size == 8 && text[at + 5] == ':') {
        t.second = digitsAt(text, at + 6, 2);
    } else if (size != 5) {
        return false;
    }
    // 24:00 and a leap second :60 are out of range.
    return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

// A local date and time as the log writes it ("2026/03/07 09:05:02") or with "-" and "T";
// a time of day; or a duration after the first sample ("+10m") or before the last ("-3m").
std::variant<PlotTime, std::string> parsePlotTime(std::string_view option, std::string_view text) {
    PlotTime t;
    // The sign picks the kind and the rest is a duration: "+10m" is 600000 ms after the first
    // sample and "-3m" is 180000 ms before the last. "+-5" fails as negative.
    if (text.starts_with('+') || text.starts_with('-')) {
        auto ms = duration(option, text.substr(1));
        if (auto* reason = std::get_if<std::string>(&ms)) {
            return std::move(*reason);
        }
        t.kind = text.starts_with('+') ? PlotTime::Kind::FromStart : PlotTime::Kind::BeforeEnd;
        t.offsetMs = std::get<std::int64_t>(ms);
        return t;
    }
    // The mark is read only when there are at least ten characters, which also keeps text[7] in
    // range.
    const char dateMark = text.size() >= 10 ? text[4] : '\0';
    // Both separators must match: "2026/03-07" is not a date, and it is not a time of day either,
    // so it gets the error below.
    if ((dateMark == '/' || dateMark == '-') && text[7] == dateMark) {
        t.year = digitsAt(text, 0, 4);
        t.month = digitsAt(text, 5, 2);
        t.day = digitsAt(text, 8, 2);
        const bool dateOnly = text.size() == 10;
        const bool withTime =
            text.size() > 11 && (text[10] == ' ' || text[10] == 'T') && timeOfDay(text, 11, t);
        // Month 1 to 12 and day 1 to 31 are checked without regard to the month's length.
        if (t.year >= 0 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
            (dateOnly || withTime)) {
            // A date alone means its midnight.
            if (dateOnly) {
                t.hour = t.minute = t.second = 0;
            }
            t.kind = PlotTime::Kind::Calendar;
            return t;
        }
    } else if (timeOfDay(text, 0, t)) {
        t.kind = PlotTime::Kind::TimeOfDay;
        return t;
    }
    return std::string(option) +
           " needs a time: YYYY/MM/DD HH:MM[:SS], HH:MM[:SS], +DURATION after the first sample "
           "or -DURATION before the last, not " +
           quoted(text);
}

// The options after a command: "--name value" or "--name=value" for the valued ones, each at
// most once, "--help" anywhere. Words that are no option go to positional().
class OptionParser {
  public:
    virtual ~OptionParser() = default;

    ParsedCommandLine parse(Words words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::string_view word = words[i];
            if (word == "--help") {
                // --help wins as soon as it is reached; an error in an earlier word has already
                // been returned.
                return CommandLine{Command::Help, {}, {}, {}, {}};
            }
            std::optional<CommandLineError> failed;
            // Only a parser that takes a rest treats "--" as the end of options; for plot it falls
            // through and is reported as an unknown option.
            if (word == "--" && takesRest()) {
                failed = rest(words.subspan(i + 1));
                if (failed) {
                    return *failed;
                }
                // Words after "--" are never looked at here, so "record -- prog --help" passes
                // --help to the command.
                break;
            }
            // A single-dash word such as "-q" goes to positional, which calls it an unknown
            // option.
            if (!word.starts_with("--") || word == "--") {
                failed = positional(word);
            } else if (const std::size_t eq = word.find('='); eq != std::string_view::npos) {
                // "--name=value" always counts as having a value: "--quiet=" is refused as taking
                // none, and "--out=" passes an empty value for option() to refuse.
                failed = named(word.substr(0, eq), word.substr(eq + 1), true);
            } else if (isValued(word)) {
                if (i + 1 == words.size()) {
                    return error(std::string(word) + " needs a value");
                }
                // The next word is taken as the value whatever it looks like: "--out --quiet"
                // writes to a file named "--quiet".
                failed = named(word, words[++i], true);
            } else {
                failed = named(word, {}, false);
            }
            if (failed) {
                return *failed;
            }
        }
        return finish();
    }

  protected:
    virtual bool isValued(std::string_view name) const = 0;
    virtual bool isFlag(std::string_view) const { return false; }
    // Whether "--" ends the options, the words after it going to rest().
    virtual bool takesRest() const { return false; }
    virtual std::optional<CommandLineError> rest(Words) { return std::nullopt; }
    virtual std::optional<CommandLineError> option(std::string_view name,
                                                   std::string_view value) = 0;
    virtual std::optional<CommandLineError> positional(std::string_view word) {
        return error((word.starts_with("-") ? "unknown option " : "unexpected word ") +
                     quoted(word));
    }
    virtual ParsedCommandLine finish() = 0;

  private:
    std::optional<CommandLineError> named(std::string_view name, std::string_view value,
                                          bool hasValue) {
        // A flag with a value is reported before the unknown-name check, and both come before the
        // repeat check, so a repeated unknown name reads as unknown.
        if (isFlag(name) && hasValue) {
            return error(std::string(name) + " takes no value");
        }
        if (!isFlag(name) && !isValued(name)) {
            return error("unknown option " + quoted(name));
        }
        // Repeats are caught across both spellings: "--out a --out=b" is refused.
        if (std::find(seen_.begin(), seen_.end(), name) != seen_.end()) {
            return error(std::string(name) + " is given twice");
        }
        seen_.push_back(name);
        return option(name, value);
    }

    // Views into the caller's words, which outlive parse.
    std::vector<std::string_view> seen_;
};

class RecordParser final : public OptionParser {
  private:
    bool isValued(std::string_view word) const override {
        return word == "--pid" || word == "--file" || word == "--cycle" || word == "--for" ||
               word == "--count" || word == "--out" || word == "--plot" || word == "--format" ||
               word == "--textfile-dir";
    }
    bool isFlag(std::string_view word) const override {
        return word == "--quiet" || word == "--label-pid" || word == "--tree";
    }

    bool takesRest() const override { return true; }
    std::optional<CommandLineError> rest(Words words) override {
        if (words.empty()) {
            return error("-- needs a command after it");
        }
        // Everything after "--" is the command with its arguments, in order.
        line_.record.command.assign(words.begin(), words.end());
        return std::nullopt;
    }

    ParsedCommandLine finish() override {
        const RecordOptions& r = line_.record;
        // Exactly one of the three targets must be given.
        const int targets = (r.pid ? 1 : 0) + (r.file ? 1 : 0) + (r.command.empty() ? 0 : 1);
        if (targets > 1) {
            return error("give one target, --pid, --file or -- COMMAND, not two");
        }
        if (targets == 0) {
            return error("record needs a target: --pid PID, --file PATH or -- COMMAND");
        }
        // finish runs after every option, so the cycle compared here is already clamped, whichever
        // came first. "--for 0.5" at a cycle of 1000 gives 500 ms and is refused.
        if (r.forMs && *r.forMs < r.cycleMs) {
            return error("--for " + std::to_string(*r.forMs) + " ms is shorter than one cycle (" +
                         std::to_string(r.cycleMs) + " ms) and would take no sample");
        }
        // Only the default tsv can go to standard output alone; the other formats need a file.
        if (r.format != RecordFormat::Tsv && !r.out) {
            return error("--format chooses what --out writes: give --out FILE");
        }
        if (r.format != RecordFormat::Tsv && r.plot) {
            return error("--plot draws from the watch log: give it without --format");
        }
        // The pid label exists only in metrics output.
        if (r.labelPid && r.format != RecordFormat::OpenMetrics && !r.textfileDir) {
            return error("--label-pid labels metrics: give --format openmetrics or --textfile-dir");
        }
        return line_;
    }

    std::optional<CommandLineError> option(std::string_view name, std::string_view value) override {
        RecordOptions& r = line_.record;
        if (name == "--quiet") {
            r.quiet = true;
        } else if (name == "--label-pid") {
            r.labelPid = true;
        } else if (name == "--tree") {
            r.tree = true;
        } else if (name == "--format") {
            // Names match exactly and case-sensitively: "CSV" is refused.
            constexpr std::pair<std::string_view, RecordFormat> kFormats[] = {
                {"tsv", RecordFormat::Tsv},
                {"csv", RecordFormat::Csv},
                {"jsonl", RecordFormat::Jsonl},
                {"openmetrics", RecordFormat::OpenMetrics},
            };
            const auto* known = std::find_if(std::begin(kFormats), std::end(kFormats),
                                             [&](const auto& f) { return f.first == value; });
            if (known == std::end(kFormats)) {
                return error("--format needs tsv, csv, jsonl or openmetrics, not " + quoted(value));
            }
            r.format = known->second;
        } else if (name == "--textfile-dir") {
            if (value.empty()) {
                return error("--textfile-dir needs a folder");
            }
            r.textfileDir = std::string(value);
        } else if (name == "--pid") {
            const auto pid = integer(value);
            // Zero, negatives and saturated values all fail here, so the cast below cannot narrow
            // out of range.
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
            // Out of range is clamped, not refused: "50" gives 100 and "-5" gives 100. The note
            // quotes the word as typed, so "99999999999999999999" appears in it as given.
            r.cycleMs =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(*ms, kCycleMinMs, kCycleMaxMs));
            if (r.cycleMs != *ms) {
                line_.cycleNote = "cycle " + std::string(value) + " ms is outside " +
                                  std::to_string(kCycleMinMs) + " to " +
                                  std::to_string(kCycleMaxMs) + "; using " +
                                  std::to_string(r.cycleMs) + " ms";
            }
        } else if (name == "--for") {
            auto ms = duration(name, value);
            if (auto* reason = std::get_if<std::string>(&ms)) {
                return error(std::move(*reason));
            }
            r.forMs = std::get<std::int64_t>(ms);
        } else if (name == "--count") {
            const auto n = integer(value);
            if (!n || *n <= 0) {
                return error("--count needs a number of samples above 0, not " + quoted(value));
            }
            // Any positive count is taken; a huge one saturates to the int64 maximum.
            r.count = *n;
        } else if (name == "--plot") {
            if (auto failed = imageName(name, value)) {
                return failed;
            }
            r.plot = std::string(value);
        } else {
            if (value.empty()) {
                return error("--out needs a file name");
            }
            r.out = std::string(value);
        }
        return std::nullopt;
    }

    // Starts as a record with default options; option() fills it in and finish() returns a copy.
    CommandLine line_{Command::Record, {}, {}, {}, {}};
};

// "WxH", each side within the plot's limits.
std::optional<std::pair<int, int>> imageSize(std::string_view text) {
    // The first 'x' or 'X' splits the sides: "1200x600" gives 1200 and 600, and "12x34x5" fails
    // because "34x5" is not an integer.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const auto w = integer(text.substr(0, x));
    const auto h = integer(text.substr(x + 1));
    // Each side is checked on its own, so a negative or saturated side fails here as out of range.
    if (!w || !h || *w < kPlotSideMin || *w > kPlotSideMax || *h < kPlotSideMin ||
        *h > kPlotSideMax) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(*w), static_cast<int>(*h)};
}

class PlotParser final : public OptionParser {
  private:
    bool isValued(std::string_view word) const override {
        return word == "--out" || word == "--show" || word == "--from" || word == "--to" ||
               word == "--size";
    }

    // The first word that does not start with '-' is the log; a second one is an unexpected word.
    std::optional<CommandLineError> positional(std::string_view word) override {
        if (word.starts_with("-") || !line_.plot.log.empty()) {
            return OptionParser::positional(word);
        }
        // An empty word does not start with '-', so it reaches this check.
        if (word.empty()) {
            return error("plot needs a log file, not an empty name");
        }
        line_.plot.log = std::string(word);
        return std::nullopt;
    }

    // Only the log and --out are required; --show, --from, --to and --size keep their defaults.
    ParsedCommandLine finish() override {
        const PlotOptions& p = line_.plot;
        if (p.log.empty()) {
            return error("plot needs a log file: tarnel plot FILE --out IMAGE");
        }
        if (p.out.empty()) {
            return error("plot needs --out IMAGE, a name ending in .png or .svg");
        }
        return line_;
    }

    std::optional<CommandLineError> option(std::string_view name, std::string_view value) override {
        PlotOptions& p = line_.plot;
        if (name == "--out") {
            if (auto failed = imageName(name, value)) {
                return failed;
            }
            p.out = std::string(value);
        } else if (name == "--show") {
            // Since --show may be given only once, every quantity goes in one value. An empty item
            // anywhere, as in ",", "CPU,,Memory" or "CPU,", refuses the whole value.
            std::string_view rest = value;
            while (true) {
                const std::size_t comma = rest.find(',');
                const std::string_view item = rest.substr(0, comma);
                if (item.empty()) {
                    return error("--show needs quantities separated by commas, not " +
                                 quoted(value));
                }
                p.show.emplace_back(item);
                if (comma == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(comma + 1);
            }
        } else if (name == "--size") {
            const auto size = imageSize(value);
            if (!size) {
                return error("--size needs WIDTHxHEIGHT in pixels, each " +
                             std::to_string(kPlotSideMin) + " to " + std::to_string(kPlotSideMax) +
                             ", not " + quoted(value));
            }
            std::tie(p.width, p.height) = *size;
        } else {
            // The only names left are --from and --to.
            auto time = parsePlotTime(name, value);
            if (auto* reason = std::get_if<std::string>(&time)) {
                return error(std::move(*reason));
            }
            (name == "--from" ? p.from : p.to) = std::get<PlotTime>(time);
        }
        return std::nullopt;
    }

    CommandLine line_{Command::Plot, {}, {}, {}, {}};
};

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
    // No arguments give a value-initialised CommandLine; every other path sets its command
    // explicitly.
    if (args.empty()) {
        return CommandLine{};
    }
    const std::string_view first = args.front();
    if (first == "record") {
        return RecordParser().parse(args.subspan(1));
    }
    if (first == "plot") {
        return PlotParser().parse(args.subspan(1));
    }
    if (first == "view") {
        const auto rest = args.subspan(1);
        // --help anywhere after view wins over the word count.
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
            return CommandLine{Command::Help, {}, {}, {}, {}};
        }
        // Exactly one non-empty word not starting with '-': "view a b" is refused as "not 2", and
        // "view -x" as an unknown option.
        if (rest.size() != 1 || rest.front().empty() || rest.front().starts_with("-")) {
            return error(
                rest.empty() || rest.front().empty() ? "view needs a log file: tarnel view FILE"
                : rest.size() > 1 ? "view opens one log file, not " + std::to_string(rest.size())
                                  : "unknown option " + quoted(rest.front()));
        }
        return CommandLine{Command::View, {}, {}, std::string(rest.front()), {}};
    }
    // --help and --version are accepted only alone; with more words they are an error, not help.
    if ((first == "--help" || first == "--version") && args.size() == 1) {
        return CommandLine{first == "--help" ? Command::Help : Command::Version, {}, {}, {}, {}};
    }
    if (first == "--help" || first == "--version") {
        return error(std::string(first) + " takes no arguments");
    }
    // Anything else starting with '-' is an unknown option, and any other word is an unknown
    // command.
    return error(first.starts_with("-") ? "unknown option " + quoted(first)
                                        : "unknown command " + quoted(first));
}

}  // namespace tarnel::record
