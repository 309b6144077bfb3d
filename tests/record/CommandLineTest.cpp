/*
 * Checks how parseCommandLine reads word lists: which front end a line chooses, how record and
 * plot options are read in both the "--opt value" and "--opt=value" spellings, how durations and
 * times parse, and that lines it cannot run come back as a CommandLineError with a one-line
 * message. parse wraps the call so that each case can pass a braced list. recordOf also fails the
 * test when parsing fails or chooses another command, then returns the record options so that a
 * case can check them in one expression.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "record/CommandLine.h"

namespace tarnel::record {
namespace {

ParsedCommandLine parse(std::vector<std::string_view> words) {
    return parseCommandLine(words);
}

// On an error it records a failure and returns default options, so the test goes on and reports
// every mismatch.
RecordOptions recordOf(std::vector<std::string_view> words) {
    const ParsedCommandLine parsed = parse(std::move(words));
    if (const auto* e = std::get_if<CommandLineError>(&parsed)) {
        ADD_FAILURE() << e->message;
        return {};
    }
    EXPECT_EQ(std::get<CommandLine>(parsed).command, Command::Record);
    return std::get<CommandLine>(parsed).record;
}

// With no words the window opens. A "--help" after valid record options still wins over the
// record.
TEST(CommandLine, ChoosesTheFrontEnd) {
    const struct {
        std::vector<std::string_view> words;
        Command command;
    } cases[] = {
        {{}, Command::Window},
        {{"--help"}, Command::Help},
        {{"--version"}, Command::Version},
        {{"record", "--pid", "7", "--help"}, Command::Help},
        {{"record", "--pid", "7"}, Command::Record},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = parse(c.words);
        // The word count shows which case failed.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.words.size();
        EXPECT_EQ(std::get<CommandLine>(parsed).command, c.command) << c.words.size();
    }
}

TEST(CommandLine, ReadsEveryRecordOptionInBothSpellings) {
    // Both spellings are mixed here. "1.5m" gives 1.5 × 60,000 = 90,000 ms, and a path with a
    // blank stays one word.
    const RecordOptions r = recordOf({"record", "--file", "/usr/bin/x y", "--cycle=250", "--for",
                                      "1.5m", "--count=40", "--out", "w.log", "--quiet", "--tree"});
    EXPECT_FALSE(r.pid);
    EXPECT_EQ(r.file, "/usr/bin/x y");
    EXPECT_EQ(r.cycleMs, 250);
    EXPECT_EQ(r.forMs, 90000);
    EXPECT_EQ(r.count, 40);
    EXPECT_EQ(r.out, "w.log");
    EXPECT_TRUE(r.quiet);
    EXPECT_TRUE(r.tree);

    const RecordOptions defaults = recordOf({"record", "--pid=42"});
    EXPECT_EQ(defaults.pid, 42);
    EXPECT_EQ(defaults.cycleMs, 1000);
    // With only a pid given, nothing optional is set and the cycle is 1000 ms.
    EXPECT_FALSE(defaults.forMs || defaults.count || defaults.out || defaults.quiet);
    EXPECT_EQ(defaults.format, RecordFormat::Tsv);
    EXPECT_FALSE(defaults.textfileDir || defaults.labelPid || defaults.tree);
}

// After "--" every word is the command's, options and "--" included, spaces and all.
TEST(CommandLine, TheWordsAfterTwoDashesAreTheCommand) {
    const RecordOptions r = recordOf({"record", "--cycle", "200", "--quiet", "--", "grep", "--help",
                                      "-e", "a b", "--", "", "$HOME;*"});
    EXPECT_EQ(r.command,
              (std::vector<std::string>{"grep", "--help", "-e", "a b", "--", "", "$HOME;*"}));
    EXPECT_EQ(r.cycleMs, 200);
    EXPECT_TRUE(r.quiet);
    EXPECT_FALSE(r.pid || r.file);
    // "--pid" after "--" is part of the command, not an option, and without "--" the command stays
    // empty.
    EXPECT_EQ(recordOf({"record", "--", "--pid"}).command, std::vector<std::string>{"--pid"});
    EXPECT_TRUE(recordOf({"record", "--pid", "1"}).command.empty());
}

TEST(CommandLine, ReadsTheFormatsAndTheTextfileFolder) {
    const struct {
        std::string_view name;
        RecordFormat format;
    } cases[] = {{"tsv", RecordFormat::Tsv},
                 {"csv", RecordFormat::Csv},
                 {"jsonl", RecordFormat::Jsonl},
                 {"openmetrics", RecordFormat::OpenMetrics}};
    for (const auto& c : cases) {
        // "--out" is given because "--format" without it is refused, as the refusal list below
        // shows.
        EXPECT_EQ(recordOf({"record", "--pid", "1", "--out", "o", "--format", c.name}).format,
                  c.format)
            << c.name;
    }
    // "--label-pid" is accepted here only together with "--textfile-dir", and the format stays
    // Tsv.
    const RecordOptions r =
        recordOf({"record", "--pid", "1", "--textfile-dir=/var/t", "--label-pid"});
    EXPECT_EQ(r.textfileDir, "/var/t");
    EXPECT_TRUE(r.labelPid);
    EXPECT_EQ(r.format, RecordFormat::Tsv);
}

TEST(CommandLine, DurationsTakeSecondsOrASuffix) {
    const struct {
        std::string_view text;
        std::int64_t ms;
    } cases[] = {{"2", 2000}, {"2s", 2000}, {"0.25", 250}, {"3m", 180000}, {"2h", 7200000}};
    for (const auto& c : cases) {
        EXPECT_EQ(recordOf({"record", "--pid", "1", "--cycle", "100", "--for", c.text}).forMs, c.ms)
            << c.text;
    }
}

TEST(CommandLine, ACycleOutsideItsRangeIsClampedWithANote) {
    const struct {
        std::string_view text;
        std::int32_t ms;
        bool note;
    } cases[] = {{"100", 100, false},  {"5000", 5000, false},
                 {"99", 100, true},    {"-20", 100, true},
                 {"5001", 5000, true}, {"99999999999999999999999", 5000, true}};
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = parse({"record", "--pid", "1", "--cycle", c.text});
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.text;
        const CommandLine& line = std::get<CommandLine>(parsed);
        EXPECT_EQ(line.record.cycleMs, c.ms) << c.text;
        EXPECT_EQ(line.cycleNote.has_value(), c.note) << c.text;
    }
}

TEST(CommandLine, ReadsThePlotTheViewAndTheRecordsPlot) {
    const ParsedCommandLine parsed =
        parse({"plot", "--show=CPU,Perf.Disk Read [MB/s]", "week.log", "--out", "w.SVG", "--from",
               "2026/03/07 09:05", "--to=-3m", "--size", "800x400"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.command, Command::Plot);
    const PlotOptions& p = line.plot;
    EXPECT_EQ(p.log, "week.log");
    EXPECT_EQ(p.out, "w.SVG");
    EXPECT_EQ(p.show, (std::vector<std::string>{"CPU", "Perf.Disk Read [MB/s]"}));
    ASSERT_TRUE(p.from && p.to);
    EXPECT_EQ(p.from->kind, PlotTime::Kind::Calendar);
    EXPECT_EQ(std::tie(p.from->year, p.from->month, p.from->day, p.from->hour, p.from->minute,
                       p.from->second),
              std::make_tuple(2026, 3, 7, 9, 5, 0));
    EXPECT_EQ(p.to->kind, PlotTime::Kind::BeforeEnd);
    EXPECT_EQ(p.to->offsetMs, 180000);
    EXPECT_EQ(std::pair(p.width, p.height), std::pair(800, 400));

    // Without "--show", "--from", "--to" or "--size", nothing is shown by name, there are no
    // bounds and the size is 1200×600.
    const auto defaults = std::get<CommandLine>(parse({"plot", "a.log", "--out", "a.png"})).plot;
    EXPECT_TRUE(defaults.show.empty());
    EXPECT_FALSE(defaults.from || defaults.to);
    EXPECT_EQ(std::pair(defaults.width, defaults.height), std::pair(1200, 600));

    const struct {
        std::string_view text;
        PlotTime::Kind kind;
        int hour, minute, second;
        std::int64_t offsetMs;
    } times[] = {
        {"2026-03-07T23:59:58", PlotTime::Kind::Calendar, 23, 59, 58, 0},
        {"2026/03/07", PlotTime::Kind::Calendar, 0, 0, 0, 0},
        {"14:05", PlotTime::Kind::TimeOfDay, 14, 5, 0, 0},
        {"14:05:09", PlotTime::Kind::TimeOfDay, 14, 5, 9, 0},
        {"+90", PlotTime::Kind::FromStart, 0, 0, 0, 90000},
        {"-1.5h", PlotTime::Kind::BeforeEnd, 0, 0, 0, 5400000},
    };
    for (const auto& t : times) {
        const auto parsedTime = parse({"plot", "a.log", "--out", "a.png", "--from", t.text});
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsedTime)) << t.text;
        const PlotTime& from = *std::get<CommandLine>(parsedTime).plot.from;
        EXPECT_EQ(from.kind, t.kind) << t.text;
        EXPECT_EQ(std::tie(from.hour, from.minute, from.second),
                  std::tie(t.hour, t.minute, t.second))
            << t.text;
        EXPECT_EQ(from.offsetMs, t.offsetMs) << t.text;
    }

    const auto view = std::get<CommandLine>(parse({"view", "/var/log/busy week.log"}));
    EXPECT_EQ(view.command, Command::View);
    EXPECT_EQ(view.viewLog, "/var/log/busy week.log");
    EXPECT_EQ(recordOf({"record", "--pid", "3", "--plot", "end.png"}).plot, "end.png");
    // "--help" after plot or view chooses Help even though the log and "--out" are missing.
    for (auto words : {std::vector<std::string_view>{"plot", "--help"},
                       std::vector<std::string_view>{"view", "--help"}}) {
        EXPECT_EQ(std::get<CommandLine>(parse(words)).command, Command::Help);
    }
}

TEST(CommandLine, RefusesWhatItCannotRunWithOneLine) {
    // The record target must be exactly one of a pid, a file or a command after "--". A pid must
    // be a positive number that fits. An option may not repeat. "--for" must be positive and last
    // at least one cycle, and the cycle is clamped first, so "--cycle 99999 --for 4" becomes 5000
    // ms against 4000 ms and is refused. Format names are case-sensitive, "--format" needs
    // "--out", and csv takes neither "--plot" nor "--label-pid". A calendar hour needs two digits
    // ("9:05" is refused).
    const std::vector<std::vector<std::string_view>> cases = {
        {"record"},
        {"record", "--pid", "1", "--file", "/bin/sh"},
        {"record", "--pid", "1", "--", "true"},
        {"record", "--file", "/bin/true", "--", "true"},
        {"record", "--"},
        {"record", "--quiet", "--"},
        {"record", "--bogus", "--", "true"},
        {"record", "--pid", "1", "--bogus"},
        {"record", "--pid"},
        {"record", "--pid", "12x"},
        {"record", "--pid", "0"},
        {"record", "--pid", "99999999999"},
        {"record", "--pid", "1", "--pid", "2"},
        {"record", "--pid", "1", "--cycle", "fast"},
        {"record", "--pid", "1", "--cycle", ""},
        {"record", "--pid", "1", "--count", "ten"},
        {"record", "--pid", "1", "--count", "0"},
        {"record", "--pid", "1", "--for", "-3"},
        {"record", "--pid", "1", "--for", "-1m"},
        {"record", "--pid", "1", "--for", "0"},
        {"record", "--pid", "1", "--for", "5d"},
        {"record", "--pid", "1", "--for", "s"},
        // Shorter than one cycle: not one sample.
        {"record", "--pid", "1", "--for", "0.999"},
        {"record", "--pid", "1", "--for", "0.4", "--cycle", "500"},
        {"record", "--pid", "1", "--cycle", "99999", "--for", "4"},
        {"record", "--pid", "1", "--quiet=yes"},
        {"record", "--pid", "1", "extra"},
        {"record", "--file", ""},
        {"record", "--pid", "1\nx"},
        {"\t-vers\non"},
        {"watch"},
        {"--verbose"},
        {"--version", "--help"},
        {"record", "--pid", "1", "--plot", "graph.jpg"},
        {"record", "--pid", "1", "--out", "o", "--format", "xml"},
        {"record", "--pid", "1", "--out", "o", "--format", "CSV"},
        {"record", "--pid", "1", "--format", "csv"},
        {"record", "--pid", "1", "--out", "o", "--format", "csv", "--plot", "g.png"},
        {"record", "--pid", "1", "--out", "o", "--format", "csv", "--label-pid"},
        {"record", "--pid", "1", "--label-pid"},
        {"record", "--pid", "1", "--textfile-dir", ""},
        {"record", "--pid", "1", "--label-pid=1", "--textfile-dir", "d"},
        {"plot"},
        {"plot", "a.log"},
        {"plot", "--out", "g.png"},
        {"plot", "a.log", "b.log", "--out", "g.png"},
        {"plot", "a.log", "--out", "g"},
        {"plot", "a.log", "--out", ".png"},
        {"plot", "a.log", "--out", "g.png", "--size", "800"},
        {"plot", "a.log", "--out", "g.png", "--size", "63x400"},
        {"plot", "a.log", "--out", "g.png", "--size", "800x16385"},
        {"plot", "a.log", "--out", "g.png", "--show", "CPU,,Memory"},
        {"plot", "a.log", "--out", "g.png", "--show", ""},
        {"plot", "a.log", "--out", "g.png", "--from", "yesterday"},
        {"plot", "a.log", "--out", "g.png", "--from", "25:00"},
        {"plot", "a.log", "--out", "g.png", "--to", "2026/13/01 10:00"},
        {"plot", "a.log", "--out", "g.png", "--to", "+3x"},
        {"plot", "a.log", "--out", "g.png", "--to", "2026/03/07 9:05"},
        {"plot", "a.log", "--out", "g.png", "--from", "+1m", "--from", "+2m"},
        {"plot", "a.log", "--out", "g.png", "--quiet"},
        {"view"},
        {"view", ""},
        {"view", "a.log", "b.log"},
        {"view", "--out", "a.log"},
    };
    for (const auto& words : cases) {
        std::string shown;
        for (std::string_view w : words) {
            // Joins the words so that a failure shows the whole line.
            shown += std::string(w) + " ";
        }
        const ParsedCommandLine parsed = parse(words);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << shown;
        const std::string& message = std::get<CommandLineError>(parsed).message;
        EXPECT_FALSE(message.empty()) << shown;
        // The message must be a single line: it may not hold a line break.
        EXPECT_EQ(message.find('\n'), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace tarnel::record
