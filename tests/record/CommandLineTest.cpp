#include <gtest/gtest.h>

#include <vector>

#include "record/CommandLine.h"

namespace tarnel::record {
namespace {

ParsedCommandLine parse(std::vector<std::string_view> words) {
    return parseCommandLine(words);
}

RecordOptions recordOf(std::vector<std::string_view> words) {
    const ParsedCommandLine parsed = parse(std::move(words));
    if (const auto* e = std::get_if<CommandLineError>(&parsed)) {
        ADD_FAILURE() << e->message;
        return {};
    }
    EXPECT_EQ(std::get<CommandLine>(parsed).command, Command::Record);
    return std::get<CommandLine>(parsed).record;
}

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
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.words.size();
        EXPECT_EQ(std::get<CommandLine>(parsed).command, c.command) << c.words.size();
    }
}

TEST(CommandLine, ReadsEveryRecordOptionInBothSpellings) {
    const RecordOptions r = recordOf({"record", "--file", "/usr/bin/x y", "--cycle=250", "--for",
                                      "1.5m", "--count=40", "--out", "w.log", "--quiet"});
    EXPECT_FALSE(r.pid);
    EXPECT_EQ(r.file, "/usr/bin/x y");
    EXPECT_EQ(r.cycleMs, 250);
    EXPECT_EQ(r.forMs, 90000);
    EXPECT_EQ(r.count, 40);
    EXPECT_EQ(r.out, "w.log");
    EXPECT_TRUE(r.quiet);

    const RecordOptions defaults = recordOf({"record", "--pid=42"});
    EXPECT_EQ(defaults.pid, 42);
    EXPECT_EQ(defaults.cycleMs, 1000);
    EXPECT_FALSE(defaults.forMs || defaults.count || defaults.out || defaults.quiet);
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

TEST(CommandLine, RefusesWhatItCannotRunWithOneLine) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"record"},
        {"record", "--pid", "1", "--file", "/bin/sh"},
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
    };
    for (const auto& words : cases) {
        std::string shown;
        for (std::string_view w : words) {
            shown += std::string(w) + " ";
        }
        const ParsedCommandLine parsed = parse(words);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << shown;
        const std::string& message = std::get<CommandLineError>(parsed).message;
        EXPECT_FALSE(message.empty()) << shown;
        EXPECT_EQ(message.find('\n'), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace tarnel::record
