#include "record/RecordProgram.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/recordformats/RecordFormats.h"
#include "engine/watch/ProcessReading.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "platform/ShownText.h"
#include "platform/files/OutputFile.h"
#include "platform/files/SmallFile.h"
#include "platform/files/StreamedFile.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/StartedCommand.h"
#include "platform/linux/StopSignals.h"
#include "record/FileTarget.h"
#include "record/PlotProgram.h"
#include "record/ProgramReport.h"
#include "record/Recorder.h"
#include "record/TextfileSink.h"

namespace tarnel::record {

namespace {

using linux_platform::CommandEnd;
using linux_platform::GivenSignals;
using linux_platform::StartedCommand;
using linux_platform::StopSignals;

// With a command, the record's own failures take a status that no shell gives a command that
// ran, as env and timeout do; the command's own status passes through.
constexpr int kCommandRecordFailed = 125;

Written written(StreamStatus status) {
    return status == StreamStatus::Done     ? Written::Done
           : status == StreamStatus::Failed ? Written::Failed
                                            : Written::Stopped;
}

// With a command, a wait also ends when the command ends, which ends the record.
class SignalClock final : public RecordClock {
  public:
    SignalClock(StopSignals& signals, StartedCommand* command)
        : signals_(signals), command_(command) {}
    std::int64_t nowMs() override { return StopSignals::nowMs(); }
    std::int64_t calendarTime() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    ClockWake waitUntil(std::int64_t deadlineMs) override {
        if (command_ == nullptr) {
            return signals_.waitUntil(deadlineMs) ? ClockWake::Deadline : ClockWake::Stopped;
        }
        switch (command_->wait(signals_, deadlineMs)) {
            case StopSignals::Wake::Deadline:
                return ClockWake::Deadline;
            case StopSignals::Wake::Ready:
                return ClockWake::TargetEnded;
            default:
                return ClockWake::Stopped;
        }
    }

  private:
    StopSignals& signals_;
    StartedCommand* command_;
};

// A command that could not start: why, naming it, and the status a shell gives then.
int notStarted(const std::string& name, int error) {
    report(error == ENOENT ? "command " + quoted(name) + " not found"
                           : "cannot run " + quoted(name) + ": " + std::strerror(error));
    return error == ENOENT ? 127 : 126;
}

// How the command ended and the kernel's account of it and of its descendants.
void reportEnd(const CommandEnd& end, const std::string& name, pid_t pid, std::int64_t samples) {
    char seconds[96];
    std::snprintf(seconds, sizeof seconds, "%.3f s user, %.3f s system", end.userSeconds,
                  end.systemSeconds);
    report("command " + quoted(name) + " (process " + std::to_string(pid) + ")" +
           (end.signal != 0 ? " was ended by signal " + std::to_string(end.signal) + " (" +
                                  std::string(strsignal(end.signal)) + ")"
                            : " exited with status " + std::to_string(end.status)) +
           " after " + std::to_string(samples) + " samples");
    report(std::string("the kernel's account of the command and its descendants: ") + seconds);
    if (end.othersRun) {
        report("processes that the command started still run; they are not waited for");
    }
}

class LogSink final : public LineSink {
  public:
    explicit LogSink(StreamedFile& file) : file_(file) {}
    Written write(std::string_view text) override { return written(file_.write(text)); }
    std::string failure() const override { return file_.failure(); }

  private:
    StreamedFile& file_;
};

class StandardOutput final : public LineSink {
  public:
    explicit StandardOutput(StopSignals& signals) : signals_(signals) {}
    Written write(std::string_view text) override {
        return written(writeWhole(STDOUT_FILENO, text, signals_, error_, Blocking::May));
    }
    std::string failure() const override {
        return "Writing standard output failed: " + std::generic_category().message(error_);
    }

  private:
    StopSignals& signals_;
    int error_ = 0;
};

// A file that always holds one whole text: each write goes to a temporary file beside it, which
// then takes its name, so a reader never sees half of it.
class ReplacedFile final : public LineSink {
  public:
    explicit ReplacedFile(std::string path) : path_(std::move(path)) {}
    Written write(std::string_view text) override {
        FileWriteResult result = writeFile(path_, text);
        if (result.ok()) {
            return Written::Done;
        }
        failure_ = std::move(result.message);
        return Written::Failed;
    }
    std::string failure() const override { return failure_; }

  private:
    std::string path_;
    std::string failure_;
};

// What --out holds before the first sample.
std::string fileHead(RecordFormat format, const std::string& modulePath, bool tree) {
    switch (format) {
        case RecordFormat::Tsv:
            return logHead(modulePath, tree ? LogColumns::Tree : LogColumns::OneProcess);
        case RecordFormat::Csv:
            return csvHeader(tree);
        case RecordFormat::Jsonl:
        case RecordFormat::OpenMetrics:
            break;
    }
    return {};
}

// The watch compares a File-mode path with the full paths of running programs, whose links are
// resolved: so is the path given.
std::string fullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return path;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute : resolved).string();
}

// A File-mode record of a path that names no program file could never take a sample: false,
// with the reason. path is full.
bool programFileExists(Platform& platform, const std::string& path) {
    struct stat info {};
    const bool known = ::stat(path.c_str(), &info) == 0;
    if (!known && (errno == ENOENT || errno == ENOTDIR)) {
        std::string text = quoted(path) + ": File Not Found.";
        // The kernel names so the program of a process whose file was removed or replaced.
        std::vector<std::uint32_t> ids;
        if (const std::int32_t pid = findProcessByFile(platform, path + " (deleted)", ids);
            pid != -1) {
            text += " Process " + std::to_string(pid) +
                    " runs a removed file of that name: follow it with --pid " +
                    std::to_string(pid) + ".";
        }
        report(text);
        return false;
    }
    // A file that cannot be looked at may still be a program, of another user's.
    if (known && !S_ISREG(info.st_mode)) {
        report(quoted(path) + (S_ISDIR(info.st_mode) ? " is a folder" : " is no regular file") +
               ": no process is started from it.");
        return false;
    }
    return true;
}

// What a File-mode record that finds no process at its start waits for, and why a script's
// processes never match.
void noteWaiting(Platform& platform, const std::string& path) {
    std::vector<std::uint32_t> ids;
    if (findProcessByFile(platform, path, ids) != -1) {
        return;
    }
    std::string head;
    if (readFileHead(path, kScriptHeadMax, head)) {
        if (const auto interpreter = scriptInterpreter(head)) {
            report(quoted(path) + " is a script: the executable of its processes is its " +
                   "interpreter " + quoted(std::string(*interpreter)) +
                   ", so none of them matches; follow one with --pid.");
        }
    }
    report("waiting for a process started from " + quoted(path));
}

// The log a --plot without --out is drawn from, removed when the record ends.
class TemporaryLog {
  public:
    TemporaryLog() {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                "/tarnel-record-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            error_ = errno;
            path_.clear();
        } else {
            ::close(fd);
        }
    }
    ~TemporaryLog() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryLog(const TemporaryLog&) = delete;
    TemporaryLog& operator=(const TemporaryLog&) = delete;

    const std::string& path() const { return path_; }
    int error() const { return error_; }

  private:
    std::string path_;
    int error_ = 0;
};

}  // namespace

int runRecordProgram(const CommandLine& line) {
    RecordOptions options = line.record;
    const bool withCommand = !options.command.empty();
    const int failed = withCommand ? kCommandRecordFailed : 1;
    // Before the program changes them for itself: the command gets them as they were.
    const GivenSignals given = GivenSignals::now();
    if (line.cycleNote) {
        report(*line.cycleNote);
    }
    std::optional<TemporaryLog> temporaryLog;
    if (options.plot && !options.out) {
        temporaryLog.emplace();
        if (temporaryLog->path().empty()) {
            report("Cannot make a temporary log for --plot: " +
                   std::generic_category().message(temporaryLog->error()));
            return failed;
        }
        options.out = temporaryLog->path();
    }
    // A closed standard output must end the record through a failed write, not kill it.
    ::signal(SIGPIPE, SIG_IGN);
    // So does a file-size limit: its write fails with EFBIG, reported like a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    StopSignals signals;
    LinuxPlatform platform;

    std::string modulePath;
    if (options.pid) {
        ModulePath module;
        ProcessSample sample;
        ProcessIdentity process{static_cast<std::uint32_t>(*options.pid)};
        ProcessRef ref;
        if (!readProcessSample(platform, process, ref, module, sample)) {
            report("process " + std::to_string(*options.pid) + " does not exist or cannot be read");
            return 1;
        }
        modulePath = module.path.data();
    } else if (withCommand) {
        // Looked up before anything is written, so that a command that cannot start leaves the
        // log as it was; the log names the file found.
        const linux_platform::ProgramLookup program =
            linux_platform::findProgram(options.command.front());
        if (program.error != 0) {
            return notStarted(options.command.front(), program.error);
        }
        modulePath = fullPath(program.path);
    } else {
        options.file = fullPath(*options.file);
        if (options.file->size() >= kPathCapacity) {
            report("--file names a path longer than the " + std::to_string(kPathCapacity - 1) +
                   " bytes a watch can follow");
            return 1;
        }
        if (!programFileExists(platform, *options.file)) {
            return 1;
        }
        modulePath = *options.file;
    }

    std::optional<StreamedFile> file;
    std::optional<LogSink> streamedLog;
    std::optional<ReplacedFile> replacedLog;
    LineSink* log = nullptr;
    if (options.out && options.format == RecordFormat::OpenMetrics) {
        log = &replacedLog.emplace(*options.out);
    } else if (options.out) {
        file.emplace(*options.out, signals);
        const StreamStatus opened = file->open(
            fileHead(options.format, modulePath, options.tree), [](const std::string& path) {
                report("waiting for a reader of the FIFO " + quoted(path));
            });
        if (opened == StreamStatus::Stopped) {
            return 0;
        }
        if (opened == StreamStatus::Failed) {
            report(file->failure());
            return failed;
        }
        log = &streamedLog.emplace(*file);
    }
    ProgramNames names = programNames(modulePath);
    std::optional<TextfileSink> textfile;
    if (options.textfileDir) {
        textfile.emplace(*options.textfileDir + "/" + textfileName(names.program));
    }
    if (options.file) {
        noteWaiting(platform, *options.file);
    }
    StandardOutput standardOutput(signals);

    // Started once every output is open, so that it never runs unrecorded; its first sample is
    // the baseline.
    std::optional<StartedCommand> command;
    if (withCommand) {
        if (const int error = command.emplace().start(options.command, given); error != 0) {
            return notStarted(options.command.front(), error);
        }
        options.pid = command->pid();
        signals.passTo(command->pid());
    }
    SignalClock clock(signals, command ? &*command : nullptr);
    Recorder recorder(platform, clock, options, log, options.quiet ? nullptr : &standardOutput,
                      textfile ? &*textfile : nullptr, std::move(names));
    const RecordOutcome outcome = recorder.run();
    bool recorded = true;
    if (outcome.end == RecordEnd::OutputFailed) {
        report(outcome.message);
        recorded = false;
    } else if (file && file->close() == StreamStatus::Failed) {
        report(file->failure());
        recorded = false;
    }
    // A record that ended sooner still waits for its command, which may run on for long.
    int status = 0;
    if (command) {
        const CommandEnd end = command->finish(signals);
        reportEnd(end, options.command.front(), command->pid(), outcome.samples);
        status = end.status;
    } else if (recorded && outcome.end == RecordEnd::TargetEnded) {
        report("process " + std::to_string(*options.pid) +
               (options.tree ? " and its descendants" : "") + " ended after " +
               std::to_string(outcome.samples) + " samples");
    }
    if (!recorded) {
        return failed;
    }
    if (options.plot) {
        if (outcome.samples == 0) {
            report("no sample was taken: no plot is drawn");
            return failed;
        }
        PlotOptions plot;
        plot.log = *options.out;
        plot.out = *options.plot;
        if (runPlotProgram(plot) != 0) {
            return failed;
        }
    }
    return status;
}

}  // namespace tarnel::record
