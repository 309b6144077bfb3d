// The record in the formats that monitoring systems read: CSV, JSON lines and the metrics
// exposition of Prometheus and OpenMetrics. Pure: values in, text out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/watch/SampleRecord.h"

namespace tarnel {

// One sample in base units. The counters run over the whole record: when a followed program
// restarts, its new process adds to what the ended ones used, so they never fall back.
struct MetricSample {
    std::int64_t number = 0;  // from 1 over the run
    std::int64_t time = 0;    // seconds since 1970-01-01 00:00 UTC
    std::int32_t processId = 0;
    double startTime = 0;  // the process's start, seconds since 1970; 0 when not known
    double cpuUserSeconds = 0;
    double cpuSystemSeconds = 0;
    std::int32_t cpuUserPercent = 0;  // of all processors, over the last cycle
    std::int32_t cpuSystemPercent = 0;
    std::int64_t residentBytes = 0;
    std::int64_t residentPeakBytes = 0;
    std::int64_t privateBytes = 0;
    std::int64_t privatePeakBytes = 0;
    std::int64_t readBytes = 0;
    std::int64_t writtenBytes = 0;
    std::int64_t restarts = 0;
    std::int32_t processCount = 0;  // of a watched tree; 0 when one process is watched
};

// The totals of a record across the restarts of its program.
class MetricTotals {
  public:
    // The next process of the program was found: what the last one used is kept.
    void restarted();
    // record is measured from the current process's first reading; startTimeNs is its start in
    // nanoseconds since 1970, 0 when not known.
    MetricSample sample(const SampleRecord& record, std::int64_t number, std::int32_t processId,
                        std::int64_t startTimeNs);
    std::int64_t restarts() const { return restarts_; }

  private:
    double userBefore_ = 0, systemBefore_ = 0;  // of the ended processes
    std::int64_t readBefore_ = 0, writtenBefore_ = 0;
    double userLast_ = 0, systemLast_ = 0;  // of the current process at its last sample
    std::int64_t readLast_ = 0, writtenLast_ = 0;
    std::int64_t restarts_ = 0;
};

// What names the program: its executable's base name and the watched path, as bytes.
struct ProgramNames {
    std::string program;
    std::string path;
};

ProgramNames programNames(std::string_view executablePath);

// ISO 8601 in UTC, to the second: "2026-03-07T09:05:02Z".
std::string utcTime(std::int64_t seconds);

// CSV by RFC 4180: the header, one row per sample and one per restart, each ending in CRLF. The
// record of a tree has a last column more, process_count, as its JSON lines have a last key more
// and its metrics tarnel_process_tree_processes.
std::string csvHeader(bool tree = false);
std::string csvRow(const MetricSample& sample, const ProgramNames& names);
std::string csvRestartRow(std::int64_t time, std::int32_t processId, std::int64_t restarts,
                          const ProgramNames& names, bool tree = false);
// A field quoted when it holds a comma, a quote, CR or LF, its quotes doubled.
std::string csvField(std::string_view text);

// One JSON object and a line feed. Names and paths are bytes: they are written as shown text
// (valid UTF-8, a backslash doubled, control characters and bytes that are no UTF-8 as escapes
// of their own), then escaped for JSON, so any bytes give valid JSON and the bytes can be read
// back.
std::string jsonLine(const MetricSample& sample, const ProgramNames& names);
std::string jsonString(std::string_view bytes);

enum class Exposition {
    // With # UNIT lines, the sample's time on every line and the closing # EOF: a file that
    // Prometheus can also take in afterwards (promtool tsdb create-blocks-from openmetrics).
    OpenMetrics,
    // The text format node_exporter's textfile collector parses, which refuses time stamps.
    PrometheusText,
};

// The sample as metrics: one whole exposition.
std::string exposition(const MetricSample& sample, const ProgramNames& names, bool labelPid,
                       Exposition kind);
// A label value: shown text with backslash, double quote and line feed escaped.
std::string labelValue(std::string_view bytes);

// "tarnel_<program>.prom", the program's name kept to letters, digits, "_", "-" and ".".
std::string textfileName(std::string_view program);

}  // namespace tarnel
