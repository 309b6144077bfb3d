/*
 * Turns watch samples into the record formats: CSV header and rows, JSON lines, Prometheus text or
 * OpenMetrics exposition, and the textfile name. MetricTotals carries CPU seconds and I/O bytes
 * across restarts of the followed program. sample keeps each record's figures as the last ones,
 * and restarted folds them into the totals before, so the outputs keep counting up. CSV and JSON
 * both build their cells through fields, so columns and keys share one order. Text fields pass
 * through shownText before any quoting or escaping.
 */
#include "engine/recordformats/RecordFormats.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ShownText.h"

namespace tarnel {

namespace {

// The shortest text that reads back as the same double; "NaN" and "+Inf" as the exposition
// formats spell them, which CSV and JSON never get from a record.
std::string number(double v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "+Inf" : "-Inf";
    }
    char text[32];
    // The shortest round-trip form: 0.1 gives "0.1" and 1e21 gives "1e+21".
    return {text, std::to_chars(text, text + sizeof text, v).ptr};
}

std::string number(std::int64_t v) {
    // Whole numbers are written with no decimal point and no exponent.
    return std::to_string(v);
}

// The columns of CSV and the keys of JSON, in one order.
struct Field {
    std::string_view name;
    std::string value;
    bool text = false;  // bytes, written as shown text, rather than a number
};

std::vector<Field> fields(const MetricSample& s, const ProgramNames& names) {
    // The order here is the CSV column order and the JSON key order; csvLine puts the event column
    // right after time_utc.
    std::vector<Field> cells{
        {"time_utc", utcTime(s.time), true},
        {"sample", number(s.number)},
        {"pid", number(std::int64_t{s.processId})},
        {"program", names.program, true},
        {"path", names.path, true},
        {"cpu_user_seconds", number(s.cpuUserSeconds)},
        {"cpu_system_seconds", number(s.cpuSystemSeconds)},
        {"cpu_user_percent", number(std::int64_t{s.cpuUserPercent})},
        {"cpu_system_percent", number(std::int64_t{s.cpuSystemPercent})},
        {"resident_bytes", number(s.residentBytes)},
        {"resident_peak_bytes", number(s.residentPeakBytes)},
        {"private_bytes", number(s.privateBytes)},
        {"private_peak_bytes", number(s.privatePeakBytes)},
        {"read_bytes", number(s.readBytes)},
        {"written_bytes", number(s.writtenBytes)},
        {"restarts", number(s.restarts)},
        {"start_time_seconds", number(s.startTime)},
    };
    // Only tree samples carry process_count, so a one-process record has one column fewer, and its
    // header, built from noSample(false), matches that.
    if (s.processCount > 0) {
        cells.push_back({"process_count", number(std::int64_t{s.processCount})});
    }
    return cells;
}

// A sample of a tree, or of one process, with no figures.
MetricSample noSample(bool tree) {
    MetricSample s;
    // A processCount of 1 only makes fields add the process_count column, so a tree header names
    // it.
    s.processCount = tree ? 1 : 0;
    return s;
}

// The CSV column that tells a sample row from a restart row comes after the time.
constexpr std::string_view kEventColumn = "event";

std::string csvLine(const std::vector<Field>& cells, std::string_view event, bool header) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        // A header writes the names; a row writes text cells quoted as needed and numbers as they
        // are.
        line += header          ? std::string(cells[i].name)
                : cells[i].text ? csvField(shownText(cells[i].value))
                                : cells[i].value;
        // The event column follows the first cell, so a header begins "time_utc,event,sample,".
        if (i == 0) {
            line += ',';
            line += header ? kEventColumn : event;
        }
    }
    // Lines end in CR LF.
    line += "\r\n";
    return line;
}

struct Family {
    std::string_view name;  // without the counter's "_total"
    std::string_view type;
    std::string_view unit;
    std::string_view help;
};

void familyHead(std::string& out, const Family& f, Exposition kind) {
    const bool counter = f.type == "counter";
    // The Prometheus text format names a counter's family by its sample, "_total" included.
    const std::string name =
        std::string(f.name) + (counter && kind == Exposition::PrometheusText ? "_total" : "");
    out += "# HELP " + name + ' ' + std::string(f.help) + '\n';
    out += "# TYPE " + name + ' ' + std::string(f.type) + '\n';
    // A UNIT line appears only in OpenMetrics and only for families with a unit; restarts and the
    // tree count have none.
    if (kind == Exposition::OpenMetrics && !f.unit.empty()) {
        out += "# UNIT " + name + ' ' + std::string(f.unit) + '\n';
    }
}

void metric(std::string& out, const Family& f, std::string_view labels, std::string_view extra,
            const std::string& value, std::string_view stamp) {
    out += f.name;
    // Counter samples always carry "_total", so an OpenMetrics family drops it in its head while
    // its samples keep it, as in tarnel_process_read_bytes_total{...} 1024.
    if (f.type == "counter") {
        out += "_total";
    }
    out += '{';
    out += labels;
    out += extra;
    out += "} ";
    out += value;
    out += stamp;
    out += '\n';
}

}  // namespace

void MetricTotals::restarted() {
    // The last readings join the totals and are reset, so the next sample adds the new process's
    // figures starting from zero.
    userBefore_ += userLast_;
    systemBefore_ += systemLast_;
    readBefore_ += readLast_;
    writtenBefore_ += writtenLast_;
    userLast_ = systemLast_ = 0;
    readLast_ = writtenLast_ = 0;
    ++restarts_;
}

MetricSample MetricTotals::sample(const SampleRecord& r, std::int64_t number,
                                  std::int32_t processId, std::int64_t startTimeNs) {
    // The record's figures replace the last ones and the totals are before plus last: 12.5 s
    // before and a record of 3 s give 15.5 s.
    userLast_ = r.cpuUserSeconds;
    systemLast_ = r.cpuKernelSeconds;
    readLast_ = r.ioDeltaRead;
    writtenLast_ = r.ioDeltaWrite;
    MetricSample s;
    s.number = number;
    s.time = r.time;
    s.processId = processId;
    // Nanoseconds are cut to whole milliseconds: 1,234,567,891 ns gives 1.234 s.
    s.startTime = static_cast<double>(startTimeNs / 1000000) / 1000.0;
    s.cpuUserSeconds = userBefore_ + userLast_;
    s.cpuSystemSeconds = systemBefore_ + systemLast_;
    s.cpuUserPercent = r.cpuUser;
    s.cpuSystemPercent = r.cpuKernel;
    s.residentBytes = r.memUsage;
    s.residentPeakBytes = r.memPeak;
    s.privateBytes = r.pageFileUsage;
    s.privatePeakBytes = r.pageFilePeak;
    s.readBytes = readBefore_ + readLast_;
    s.writtenBytes = writtenBefore_ + writtenLast_;
    s.restarts = restarts_;
    s.processCount = r.processCount;
    return s;
}

ProgramNames programNames(std::string_view executablePath) {
    // Only '/' separates: "/usr/bin/top" gives program "top", and a path with no slash is the
    // program itself.
    const std::size_t slash = executablePath.rfind('/');
    return {std::string(slash == std::string_view::npos ? executablePath
                                                        : executablePath.substr(slash + 1)),
            std::string(executablePath)};
}

std::string utcTime(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (gmtime_r(&t, &utc) == nullptr) {
        // A time that gmtime_r cannot convert gets this placeholder instead of an empty cell.
        return "0000-00-00T00:00:00Z";
    }
    char text[64];
    // Seconds 0 give "1970-01-01T00:00:00Z".
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return {text, n};
}

std::string csvField(std::string_view text) {
    // Quoting happens only for a comma, quote, CR or LF, and inner quotes are doubled: a"b becomes
    // "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string field = "\"";
    for (char c : text) {
        field += c;
        if (c == '"') {
            field += '"';
        }
    }
    field += '"';
    return field;
}

std::string csvHeader(bool tree) {
    // Names are left empty, because a header writes only the field names.
    return csvLine(fields(noSample(tree), {}), {}, true);
}

std::string csvRow(const MetricSample& sample, const ProgramNames& names) {
    return csvLine(fields(sample, names), "sample", false);
}

std::string csvRestartRow(std::int64_t time, std::int32_t processId, std::int64_t restarts,
                          const ProgramNames& names, bool tree) {
    // Starting from an empty sample of the same tree shape gives the restart row the same columns
    // as the header.
    std::vector<Field> cells = fields(noSample(tree), names);
    for (Field& cell : cells) {
        if (cell.name == "time_utc") {
            cell.value = utcTime(time);
        } else if (cell.name == "pid") {
            cell.value = number(std::int64_t{processId});
        } else if (cell.name == "restarts") {
            cell.value = number(restarts);
        } else if (!cell.text) {
            // So a restart row reads "time,restart,,pid,program,path,,...,restarts,", with an
            // empty cell wherever a sample figure would be.
            cell.value.clear();  // no figures: the new process has no sample yet
        }
    }
    return csvLine(cells, "restart", false);
}

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    // Shown text holds no control character: only the backslash and the quote need escapes.
    for (char c : shownText(bytes)) {
        // a"b becomes "a\"b".
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string jsonLine(const MetricSample& sample, const ProgramNames& names) {
    std::string line = "{";
    const std::vector<Field> cells = fields(sample, names);
    for (const Field& cell : cells) {
        // A size above 1 means a field already follows the '{'.
        if (line.size() > 1) {
            line += ',';
        }
        line += '"';
        line += cell.name;
        line += "\":";
        line += cell.text ? jsonString(cell.value) : cell.value;
    }
    // One object per line, ended by LF.
    line += "}\n";
    return line;
}

std::string labelValue(std::string_view bytes) {
    std::string out;
    for (char c : shownText(bytes)) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;  // shown text holds no line feed
    }
    return out;
}

std::string exposition(const MetricSample& s, const ProgramNames& names, bool labelPid,
                       Exposition kind) {
    // Labels look like program="top",path="/usr/bin/top".
    std::string labels =
        "program=\"" + labelValue(names.program) + "\",path=\"" + labelValue(names.path) + '"';
    if (labelPid) {
        labels += ",pid=\"" + std::to_string(s.processId) + '"';
    }
    static constexpr Family kCpu{"tarnel_process_cpu_seconds", "counter", "seconds",
                                 "Processor time the program used since the record began."};
    static constexpr Family kFamilies[] = {
        {"tarnel_process_resident_memory_bytes", "gauge", "bytes", "Resident memory size."},
        {"tarnel_process_resident_memory_peak_bytes", "gauge", "bytes",
         "Highest resident memory size of the process."},
        {"tarnel_process_private_memory_bytes", "gauge", "bytes",
         "Private memory: memory of the process that no other process shares."},
        {"tarnel_process_read_bytes", "counter", "bytes",
         "Bytes the program read since the record began."},
        {"tarnel_process_written_bytes", "counter", "bytes",
         "Bytes the program wrote since the record began."},
        {"tarnel_process_start_time_seconds", "gauge", "seconds",
         "Start time of the process since the Unix epoch."},
        {"tarnel_process_restarts", "counter", "",
         "Times the followed program started again during the record."},
    };
    // values[i] pairs with kFamilies[i], so a family added there needs its value at the same index
    // here.
    const std::string values[] = {
        number(s.residentBytes), number(s.residentPeakBytes), number(s.privateBytes),
        number(s.readBytes),     number(s.writtenBytes),      number(s.startTime),
        number(s.restarts),
    };
    // OpenMetrics adds the sample time in seconds after each value; Prometheus text adds no
    // timestamp.
    const std::string stamp = kind == Exposition::OpenMetrics ? ' ' + number(s.time) : "";
    std::string out;
    familyHead(out, kCpu, kind);
    metric(out, kCpu, labels, ",mode=\"user\"", number(s.cpuUserSeconds), stamp);
    metric(out, kCpu, labels, ",mode=\"system\"", number(s.cpuSystemSeconds), stamp);
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
        familyHead(out, kFamilies[i], kind);
        metric(out, kFamilies[i], labels, {}, values[i], stamp);
    }
    // The tree family appears only for samples that carry a process count.
    if (s.processCount > 0) {
        static constexpr Family kCount{"tarnel_process_tree_processes", "gauge", "",
                                       "Processes in the watched tree: the process and its "
                                       "descendants."};
        familyHead(out, kCount, kind);
        metric(out, kCount, labels, {}, number(std::int64_t{s.processCount}), stamp);
    }
    if (kind == Exposition::OpenMetrics) {
        // OpenMetrics text must end with this line.
        out += "# EOF\n";
    }
    return out;
}

std::string textfileName(std::string_view program) {
    std::string name = "tarnel_";
    for (char c : program) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        // Every byte other than a letter, digit, '_', '-' or '.' becomes '_', including each byte
        // of a multibyte character: "my prog" gives tarnel_my_prog.prom.
        name += kept ? c : '_';
    }
    name += ".prom";
    return name;
}

}  // namespace tarnel
