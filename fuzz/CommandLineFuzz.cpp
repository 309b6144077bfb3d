// The command line: whatever the words, the parse gives either a one-line reason or options the
// record, the plot or the viewer can run with.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "record/CommandLine.h"

using tarnel::fuzz::require;
using namespace tarnel::record;

// Each input becomes one command line, and every require below checks what parseCommandLine
// promises about the result; a failed check aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Words separated by NUL bytes, as the kernel hands them over.
    const std::string_view text = tarnel::fuzz::textOf(data, size);
    std::vector<std::string_view> words;
    // The loop runs while at is at most the size, so the last word is kept even when it is empty:
    // "a\0b" gives "a" and "b", "a\0" gives "a" and "", and an empty input gives one empty word.
    for (std::size_t at = 0; at <= text.size();) {
        // find returns npos when no NUL is left, and min cuts that to the size, so the last word
        // runs to the end of the text.
        const std::size_t end = std::min(text.find('\0', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }

    const ParsedCommandLine parsed = parseCommandLine(words);
    // A refusal is checked only for its message; its options are never looked at.
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        require(!error->message.empty(), "a refusal says why");
        require(error->message.find('\n') == std::string::npos, "the reason is one line");
        return 0;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    if (line.command == Command::Plot) {
        const PlotOptions& p = line.plot;
        require(!p.log.empty() && !p.out.empty(), "a plot names its log and its image");
        require(p.width >= kPlotSideMin && p.width <= kPlotSideMax && p.height >= kPlotSideMin &&
                    p.height <= kPlotSideMax,
                "the image's size is within its limits");
        // Each bound is optional, so only the bounds present must have an offset of 0 or more.
        for (const auto& bound : {p.from, p.to}) {
            require(!bound || bound->offsetMs >= 0, "a duration from an end is not negative");
        }
        return 0;
    }
    if (line.command == Command::View) {
        require(!line.viewLog.empty(), "the viewer names its log");
        return 0;
    }
    // Commands other than plot, view and record carry no options checked here.
    if (line.command != Command::Record) {
        return 0;
    }
    const RecordOptions& r = line.record;
    // The three targets are counted as 0 or 1 each, so a pid, a file or a command must be given,
    // and only one of them.
    require((r.pid ? 1 : 0) + (r.file ? 1 : 0) + (r.command.empty() ? 0 : 1) == 1,
            "a record has exactly one target");
    require(!r.pid || *r.pid > 0, "a process identifier is positive");
    require(!r.file || !r.file->empty(), "a file target names a path");
    require(r.cycleMs >= 100 && r.cycleMs <= 5000, "the cycle lies in 100..5000");
    require(!r.count || *r.count > 0, "a count is positive");
    require(!r.forMs || *r.forMs > 0, "a duration is positive");
    require(!r.out || !r.out->empty(), "an output names a file");
    require(!r.plot || r.plot->size() > 4, "a plot names an image");
    // A format other than Tsv needs --out and no --plot, while Tsv allows any mix of the two.
    require(r.format == RecordFormat::Tsv || (r.out && !r.plot),
            "another format than the log's is written to --out and never plotted");
    require(!r.textfileDir || !r.textfileDir->empty(), "a textfile folder is named");
    // labelPid is accepted only with the OpenMetrics format or with a textfile folder.
    require(!r.labelPid || r.format == RecordFormat::OpenMetrics || r.textfileDir,
            "a pid label goes on metrics");
    return 0;
}
