// The program's command line, read before any toolkit starts: the window, the help, the version,
// a headless record or plot, or the viewer on a log. Pure: it takes the words and gives the
// options or the reason they fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnel::record {

enum class Command { Window, Help, Version, Record, Plot, View };

// What --out writes: the watch log, or a format that monitoring systems read.
enum class RecordFormat { Tsv, Csv, Jsonl, OpenMetrics };

struct RecordOptions {
    std::optional<std::int32_t> pid;   // Process mode: the record ends with the process
    std::optional<std::string> file;   // File mode: follows the program across restarts
    std::vector<std::string> command;  // the words after --: started, and recorded until it ends
    std::int32_t cycleMs = 1000;       // always within 100..5000
    std::optional<std::int64_t> forMs;
    std::optional<std::int64_t> count;  // samples
    std::optional<std::string> out;
    std::optional<std::string> plot;  // an image of the record drawn when it ends
    bool quiet = false;
    RecordFormat format = RecordFormat::Tsv;
    std::optional<std::string> textfileDir;  // node_exporter's textfile collector reads it
    bool labelPid = false;                   // metrics carry the process identifier
    bool tree = false;                       // the process with its descendants, as one
};

// A point in time as --from and --to give it; the plot resolves it against the log.
struct PlotTime {
    enum class Kind {
        Calendar,   // a local date and time
        TimeOfDay,  // a local time on the day of the log's first sample, or the day after
        FromStart,  // offsetMs after the log's first sample
        BeforeEnd,  // offsetMs before the log's last sample
    };
    Kind kind = Kind::Calendar;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t offsetMs = 0;
};

inline constexpr int kPlotSideMin = 64;
inline constexpr int kPlotSideMax = 16384;

struct PlotOptions {
    std::string log;                // the watch log to draw
    std::string out;                // the image: its name ends in .png or .svg
    std::vector<std::string> show;  // quantities by title or leading words; none: the defaults
    std::optional<PlotTime> from;
    std::optional<PlotTime> to;
    int width = 1200;  // each within kPlotSideMin..kPlotSideMax
    int height = 600;
};

struct CommandLine {
    Command command = Command::Window;
    RecordOptions record;
    PlotOptions plot;
    std::string viewLog;  // the log the viewer opens
    // A cycle outside its range was brought into it: the note for standard error.
    std::optional<std::string> cycleNote;
};

struct CommandLineError {
    std::string message;  // one line, without the program's name
};

using ParsedCommandLine = std::variant<CommandLine, CommandLineError>;

// args are the words after the program's name.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> args);

// The usage lines (for errors, on standard error) and the whole help (on standard output).
extern const std::string_view kUsage;
extern const std::string_view kHelp;

}  // namespace tarnel::record
