/*
 * Draws a watch log into an image file. runPlotProgram first checks the image name's extension and
 * refuses to overwrite the log itself. It then reads the log, reports its notes, and picks columns
 * and a time range through shownColumns and resolveTime. Each failure reports one line and returns
 * 1. writeImage draws into a temporary file beside the target, renames it into place, and then
 * widens its permissions according to the umask.
 */
#include "record/PlotProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "chart/Chart.h"
#include "engine/watchlog/LogReader.h"
#include "platform/ShownText.h"
#include "record/PlotChoices.h"
#include "record/ProgramReport.h"

namespace tarnel::record {

namespace {

// Equal device and inode catch the log even under another spelling or through a link; when either
// path does not exist yet, the answer is false.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Written beside the image and put in its place once whole, so a failed plot leaves an older
// image as it was.
bool writeImage(const std::string& path, chart::ImageFormat format, const PlotOptions& options,
                const LogTable& table, const chart::ChartView& view) {
    // The temporary file sits in the target's folder, so the rename stays on one file system.
    std::string partial = path + ".XXXXXX";
    const int fd = ::mkstemp(partial.data());
    if (fd < 0) {
        report("Cannot write " + quoted(path) + ": " + std::generic_category().message(errno));
        return false;
    }
    ::close(fd);
    const auto failed = chart::writeChartImage(partial, format, options.width, options.height,
                                               table, view, chart::lightLook());
    if (failed || ::rename(partial.c_str(), path.c_str()) != 0) {
        // errno is saved before unlink can change it; a drawing failure reports the chart's own
        // message instead.
        const int error = errno;
        ::unlink(partial.c_str());
        report("Cannot write " + quoted(path) + ": " +
               (failed ? *failed : std::generic_category().message(error)));
        return false;
    }
    // mkstemp gives the owner alone; an image is as readable as any file the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), 0666 & ~mask);
    return true;
}

}  // namespace

int runPlotProgram(const PlotOptions& options) {
    const auto format = chart::imageFormatOf(options.out);
    if (!format) {
        report("the image name " + quoted(options.out) + " ends in neither .png nor .svg");
        return 1;
    }
    if (sameFile(options.log, options.out)) {
        report(quoted(options.out) + " is the log itself: it is never written");
        return 1;
    }
    const LogReadResult read = readLogFile(options.log);
    if (!read.table) {
        report(quoted(options.log) + ": " + *read.outcome.refusal);
        return 1;
    }
    for (const std::string& note : read.outcome.notes) {
        report(quoted(options.log) + ": " + note);
    }
    const LogTable& table = *read.table;
    if (table.rows() == 0) {
        report(quoted(options.log) + " holds no sample to plot");
        return 1;
    }
    auto columns = shownColumns(table.columns(), options.show);
    if (const auto* reason = std::get_if<std::string>(&columns)) {
        report(quoted(options.log) + ": " + *reason);
        return 1;
    }
    chart::ChartView view =
        chart::wholeLogView(table, std::move(std::get<std::vector<std::size_t>>(columns)));
    // The first and last rows' times are what FromStart and BeforeEnd offsets count from.
    const std::int64_t first = table.axisMs(0);
    const std::int64_t last = table.axisMs(table.rows() - 1);
    if (options.from) {
        view.fromMs = resolveTime(*options.from, first, last);
    }
    if (options.to) {
        view.toMs = resolveTime(*options.to, first, last);
    }
    // Equal bounds are refused too, since they leave no time to draw.
    if (view.toMs <= view.fromMs) {
        report("the time shown is empty: --from must come before --to");
        return 1;
    }
    return writeImage(options.out, *format, options, table, view) ? 0 : 1;
}

}  // namespace tarnel::record
