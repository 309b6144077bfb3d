// The program's command line, read before any toolkit starts: the window, the help, the version,
// or a headless record. Pure: it takes the words and gives the options or the reason they fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tarnel::record {

enum class Command { Window, Help, Version, Record };

struct RecordOptions {
    std::optional<std::int32_t> pid;  // Process mode: the record ends with the process
    std::optional<std::string> file;  // File mode: follows the program across restarts
    std::int32_t cycleMs = 1000;      // always within 100..5000
    std::optional<std::int64_t> forMs;
    std::optional<std::int64_t> count;  // samples
    std::optional<std::string> out;
    bool quiet = false;
};

struct CommandLine {
    Command command = Command::Window;
    RecordOptions record;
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
