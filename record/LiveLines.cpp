/*
 * Formats the per-sample live lines and their titles with snprintf from one column macro, so
 * headings and values share widths. liveTitle builds both titles on its first call and returns
 * views into static storage; formatLiveLine fills the caller's buffer, taking the tree layout when
 * processCount is above 0.
 */
#include "record/LiveLines.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/watch/WatchTexts.h"

namespace tarnel::record {

namespace {

// One format for the title and the lines, so that they cannot drift apart: the sample number,
// the time, the three percentages, four memory figures and two byte counts; a tree's add the
// number of its processes.
#define TARNEL_LIVE_COLUMNS(num, pct, text)                                                      \
    "%7" num "  %8s  %5" pct " %5" pct " %5" pct " %15" text " %15" text " %15" text " %15" text \
    " %17" text " %17" text

constexpr const char* kLineFormat = TARNEL_LIVE_COLUMNS("lld", "d", "s") "\n";
constexpr const char* kTitleFormat = TARNEL_LIVE_COLUMNS("s", "s", "s") "\n";
constexpr const char* kTreeLineFormat = TARNEL_LIVE_COLUMNS("lld", "d", "s") " %9d\n";
constexpr const char* kTreeTitleFormat = TARNEL_LIVE_COLUMNS("s", "s", "s") " %9s\n";

#undef TARNEL_LIVE_COLUMNS

// Grouped temporaries live until the end of the full snprintf call, so their text pointers stay
// valid as arguments.
struct Grouped {
    char text[32];
    explicit Grouped(std::int64_t v) { text[formatThousands(v, text)] = '\0'; }
};

}  // namespace

std::string_view liveTitle(bool tree) {
    static char titles[2][kLiveLineMax];
    // Static initialisation runs these snprintf calls once, filling both titles; later calls only
    // return views.
    static const int lengths[2] = {
        std::snprintf(titles[0], kLiveLineMax, kTitleFormat, "No.", "Time", "CPU%", "Kern%",
                      "User%", "Memory Usage", "Memory Peak", "Private Usage", "Private Peak",
                      "IO Delta Read", "IO Delta Write"),
        std::snprintf(titles[1], kLiveLineMax, kTreeTitleFormat, "No.", "Time", "CPU%", "Kern%",
                      "User%", "Memory Usage", "Memory Peak", "Private Usage", "Private Peak",
                      "IO Delta Read", "IO Delta Write", "Processes"),
    };
    return {titles[tree ? 1 : 0], static_cast<std::size_t>(lengths[tree ? 1 : 0])};
}

std::size_t formatLiveLine(const SampleRecord& r, std::int64_t row, char* out) {
    const auto t = static_cast<std::time_t>(r.time);
    std::tm local{};
    // On failure the time prints as 00:00:00 rather than from an uninitialised tm.
    if (localtime_r(&t, &local) == nullptr) {
        local = std::tm{};
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    // The plain format ignores the trailing processCount argument, which printf allows.
    const int n =
        std::snprintf(out, kLiveLineMax, r.processCount > 0 ? kTreeLineFormat : kLineFormat,
                      static_cast<long long>(row), time, r.cpuKernel + r.cpuUser, r.cpuKernel,
                      r.cpuUser, Grouped(r.memUsage).text, Grouped(r.memPeak).text,
                      Grouped(r.pageFileUsage).text, Grouped(r.pageFilePeak).text,
                      Grouped(r.ioDeltaRead).text, Grouped(r.ioDeltaWrite).text, r.processCount);
    // snprintf returns the untruncated length, so a longer line is clamped to the 255 bytes
    // actually written; an error gives 0.
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), kLiveLineMax - 1);
}

}  // namespace tarnel::record
