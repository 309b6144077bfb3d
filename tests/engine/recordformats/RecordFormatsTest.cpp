/*
 * Checks the text forms a metric sample takes: CSV header and rows, JSON lines, OpenMetrics and
 * Prometheus text exposition, UTC times and textfile names. Most tests build the same sample from
 * someSample and compare whole output strings, so a change to column order, a key name or an
 * escape shows as a mismatch. The tree test builds its expectations from the one-process output by
 * cutting off the line ending, so it checks only what the process count adds. MetricTotals is
 * checked across a restart, where the counters keep what the earlier process reached.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/recordformats/RecordFormats.h"

namespace tarnel {
namespace {

// Each field holds a distinct value, so a value placed in the wrong column or key fails the
// comparisons below. processCount is left as constructed, which the tree test uses as the
// one-process case.
MetricSample someSample() {
    MetricSample s;
    s.number = 3;
    s.time = 1773133502;  // 2026-03-10T09:05:02Z
    s.processId = 4242;
    s.startTime = 1773133400.25;
    s.cpuUserSeconds = 1.5;
    s.cpuSystemSeconds = 0.125;
    s.cpuUserPercent = 37;
    s.cpuSystemPercent = 4;
    s.residentBytes = 4096000;
    s.residentPeakBytes = 8192000;
    s.privateBytes = 1024;
    s.privatePeakBytes = 2048;
    s.readBytes = 10;
    s.writtenBytes = 20;
    s.restarts = 1;
    return s;
}

TEST(RecordFormats, TextEscapesKeepAnyBytesInsideTheirFormat) {
    struct Case {
        std::string bytes, csv, json, label;
    };
    // In CSV, a comma or quote makes the field quoted, with its quotes doubled. Backslash, CR, LF,
    // NUL and a byte that is not valid UTF-8 become backslash escapes, octal for the last two,
    // while valid UTF-8 passes unchanged. JSON and label forms take that backslash-escaped text,
    // without CSV quoting, and escape its quotes and backslashes once more, so one backslash ends
    // up as four. JSON adds surrounding quotes; the label does not.
    const Case cases[] = {
        {"/usr/bin/plain", "/usr/bin/plain", "\"/usr/bin/plain\"", "/usr/bin/plain"},
        {"a,b", "\"a,b\"", "\"a,b\"", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash", "\"back\\\\\\\\slash\"", "back\\\\\\\\slash"},
        {"line\nend", "line\\nend", "\"line\\\\nend\"", "line\\\\nend"},
        {"cr\r", "cr\\r", "\"cr\\\\r\"", "cr\\\\r"},
        {"latin\xe9", "latin\\351", "\"latin\\\\351\"", "latin\\\\351"},
        {"caf\xc3\xa9", "caf\xc3\xa9", "\"caf\xc3\xa9\"", "caf\xc3\xa9"},
        {std::string("nul\0x", 5), "nul\\000x", "\"nul\\\\000x\"", "nul\\\\000x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The bytes go in as the path, whose column has columns on both sides; hence the search
        // for the escaped field between two commas.
        const std::string row = csvRow(someSample(), {"p", c.bytes});
        EXPECT_NE(row.find("," + c.csv + ","), std::string::npos) << row;
        EXPECT_EQ(jsonString(c.bytes), c.json);
        EXPECT_EQ(labelValue(c.bytes), c.label);
    }
    // csvField on its own only quotes and doubles quotes: CR and LF stay raw inside the quotes,
    // unlike in the path column above, where they become backslash escapes.
    EXPECT_EQ(csvField("a\"b\r\nc"), "\"a\"\"b\r\nc\"");
}

TEST(RecordFormats, CsvNamesUnitsAndMarksRestarts) {
    EXPECT_EQ(csvHeader(),
              "time_utc,event,sample,pid,program,path,cpu_user_seconds,cpu_system_seconds,"
              "cpu_user_percent,cpu_system_percent,resident_bytes,resident_peak_bytes,"
              "private_bytes,private_peak_bytes,read_bytes,written_bytes,restarts,"
              "start_time_seconds\r\n");
    // Columns follow the header order, every line ends in CRLF, and the start time keeps its
    // fraction, 1773133400.25.
    EXPECT_EQ(csvRow(someSample(), {"srv", "/opt/srv"}),
              "2026-03-10T09:05:02Z,sample,3,4242,srv,/opt/srv,1.5,0.125,37,4,4096000,8192000,"
              "1024,2048,10,20,1,1773133400.25\r\n");
    // A restart row fills only time, event, pid 77, the two names and restart count 2. The sample
    // number, the ten measurement columns and the start time stay empty, so the row still has the
    // header's 18 columns.
    EXPECT_EQ(csvRestartRow(1773133502, 77, 2, {"srv", "/opt/srv"}),
              "2026-03-10T09:05:02Z,restart,,77,srv,/opt/srv,,,,,,,,,,,2,\r\n");
}

TEST(RecordFormats, JsonLineHasKeysWithUnits) {
    EXPECT_EQ(jsonLine(someSample(), {"srv", "/opt/srv"}),
              "{\"time_utc\":\"2026-03-10T09:05:02Z\",\"sample\":3,\"pid\":4242,"
              "\"program\":\"srv\",\"path\":\"/opt/srv\",\"cpu_user_seconds\":1.5,"
              "\"cpu_system_seconds\":0.125,\"cpu_user_percent\":37,\"cpu_system_percent\":4,"
              "\"resident_bytes\":4096000,\"resident_peak_bytes\":8192000,"
              "\"private_bytes\":1024,\"private_peak_bytes\":2048,\"read_bytes\":10,"
              "\"written_bytes\":20,\"restarts\":1,\"start_time_seconds\":1773133400.25}\n");
}

TEST(RecordFormats, ATreeRecordEndsWithItsProcessCountAndOneProcessStaysAsItWas) {
    MetricSample tree = someSample();
    tree.processCount = 204;
    const ProgramNames names{"srv", "/opt/srv"};
    // Cutting the last two characters (CRLF, or the closing brace and newline in JSON) and
    // appending the count shows that the tree form differs only by one trailing column or key.
    EXPECT_EQ(csvHeader(true),
              csvHeader().substr(0, csvHeader().size() - 2) + ",process_count\r\n");
    const std::string oneRow = csvRow(someSample(), names);
    EXPECT_EQ(csvRow(tree, names), oneRow.substr(0, oneRow.size() - 2) + ",204\r\n");
    const std::string restart = csvRestartRow(1773133502, 77, 2, names);
    // A tree restart row ends in an empty process_count field, so its column count matches the
    // tree header.
    EXPECT_EQ(csvRestartRow(1773133502, 77, 2, names, true),
              restart.substr(0, restart.size() - 2) + ",\r\n");
    const std::string oneLine = jsonLine(someSample(), names);
    EXPECT_EQ(jsonLine(tree, names),
              oneLine.substr(0, oneLine.size() - 2) + ",\"process_count\":204}\n");

    // Both exposition kinds add the tree gauge only for the sample whose processCount was set to
    // 204.
    for (const Exposition kind : {Exposition::OpenMetrics, Exposition::PrometheusText}) {
        const std::string one = exposition(someSample(), names, false, kind);
        EXPECT_EQ(one.find("tarnel_process_tree_processes"), std::string::npos);
        const std::string text = exposition(tree, names, false, kind);
        EXPECT_NE(text.find("# TYPE tarnel_process_tree_processes gauge\n"
                            "tarnel_process_tree_processes{program=\"srv\",path=\"/opt/srv\"} 204"),
                  std::string::npos)
            << text;
    }
}

TEST(RecordFormats, UtcTimes) {
    // Whole seconds since the epoch, zero and a leap day among them, format as ISO 8601 UTC with a
    // Z suffix.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {4102444799, "2099-12-31T23:59:59Z"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(utcTime(seconds), text);
    }
}

TEST(RecordFormats, OpenMetricsAndPrometheusTextDifferInMetadataOnly) {
    const std::string om =
        exposition(someSample(), {"srv", "/opt/s\"rv"}, false, Exposition::OpenMetrics);
    // In OpenMetrics each family has HELP, TYPE and UNIT lines. The counter family is named
    // without _total while its samples carry it, and each sample ends with the record time in
    // seconds. The quote in the path label is escaped as a backslash and quote.
    EXPECT_EQ(om.substr(0, om.find("tarnel_process_resident_memory_bytes")),
              "# HELP tarnel_process_cpu_seconds Processor time the program used since the "
              "record began.\n"
              "# TYPE tarnel_process_cpu_seconds counter\n"
              "# UNIT tarnel_process_cpu_seconds seconds\n"
              "tarnel_process_cpu_seconds_total{program=\"srv\",path=\"/opt/s\\\"rv\","
              "mode=\"user\"} 1.5 1773133502\n"
              "tarnel_process_cpu_seconds_total{program=\"srv\",path=\"/opt/s\\\"rv\","
              "mode=\"system\"} 0.125 1773133502\n"
              "# HELP ");
    EXPECT_TRUE(
        om.ends_with("tarnel_process_restarts_total{program=\"srv\",path=\"/opt/"
                     "s\\\"rv\"} 1 1773133502\n# EOF\n"));
    // With the third argument false, no pid label appears.
    EXPECT_EQ(om.find("pid="), std::string::npos);

    const std::string text =
        exposition(someSample(), {"srv", "/opt/srv"}, true, Exposition::PrometheusText);
    // In Prometheus text, TYPE names the counter with _total and there is no UNIT or EOF line. The
    // third argument true adds pid="4242", and the gauge line ends at its value with no timestamp.
    EXPECT_NE(text.find("# TYPE tarnel_process_cpu_seconds_total counter\n"), std::string::npos);
    EXPECT_NE(text.find("# TYPE tarnel_process_resident_memory_bytes gauge\n"), std::string::npos);
    EXPECT_EQ(text.find("# UNIT"), std::string::npos);
    EXPECT_EQ(text.find("# EOF"), std::string::npos);
    EXPECT_NE(text.find("{program=\"srv\",path=\"/opt/srv\",pid=\"4242\"} 4096000\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\n"));
}

TEST(RecordFormats, CountersNeverFallBackAcrossRestarts) {
    MetricTotals totals;
    SampleRecord r;
    r.cpuUserSeconds = 2;
    r.cpuKernelSeconds = 1;
    r.ioDeltaRead = 100;
    r.ioDeltaWrite = 50;
    r.memUsage = 7;
    // The first process reaches 2 s user, 1 s kernel, 100 bytes read and 50 written. After
    // restarted(), the new process's figures add on: 2 + 0.5 = 2.5, 1 + 0.25 = 1.25, 100 + 1 =
    // 101, 50 + 2 = 52.
    totals.sample(r, 1, 10, 5'000'000'000);
    totals.restarted();
    r.cpuUserSeconds = 0.5;
    r.cpuKernelSeconds = 0.25;
    r.ioDeltaRead = 1;
    r.ioDeltaWrite = 2;
    const MetricSample s = totals.sample(r, 2, 11, 6'500'000'000);
    EXPECT_DOUBLE_EQ(s.cpuUserSeconds, 2.5);
    EXPECT_DOUBLE_EQ(s.cpuSystemSeconds, 1.25);
    EXPECT_EQ(s.readBytes, 101);
    EXPECT_EQ(s.writtenBytes, 52);
    EXPECT_EQ(s.residentBytes, 7);  // a gauge is the current process's
    EXPECT_EQ(s.restarts, 1);
    // The pid comes from the third argument, and the last argument is in nanoseconds:
    // 6'500'000'000 gives startTime 6.5.
    EXPECT_EQ(s.processId, 11);
    EXPECT_DOUBLE_EQ(s.startTime, 6.5);
}

TEST(RecordFormats, TextfileNamesAreSafe) {
    // Spaces, slashes and each byte of a multibyte letter become one underscore apiece, while
    // letters, digits, dots and hyphens stay. The name gets the tarnel_ prefix and the .prom
    // suffix.
    const std::pair<std::string, std::string> cases[] = {
        {"node", "tarnel_node.prom"},
        {"my app/../x", "tarnel_my_app_.._x.prom"},
        {"caf\xc3\xa9-1.2", "tarnel_caf__-1.2.prom"},
    };
    for (const auto& [program, name] : cases) {
        EXPECT_EQ(textfileName(program), name);
    }
    // program is the last path component; path keeps the whole string.
    EXPECT_EQ(programNames("/usr/lib/x/srv").program, "srv");
    EXPECT_EQ(programNames("/usr/lib/x/srv").path, "/usr/lib/x/srv");
}

}  // namespace
}  // namespace tarnel
