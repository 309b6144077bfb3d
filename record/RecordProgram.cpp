#include "record/RecordProgram.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/watch/ProcessReading.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "platform/files/OutputFile.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/StopSignals.h"
#include "record/Recorder.h"

namespace tarnel::record {

namespace {

void report(const std::string& text) {
    std::fprintf(stderr, "tarnel: %s\n", text.c_str());
}

class SignalClock final : public RecordClock {
  public:
    std::int64_t nowMs() override { return linux_platform::StopSignals::nowMs(); }
    std::int64_t calendarTime() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    bool waitUntil(std::int64_t deadlineMs) override { return signals_.waitUntil(deadlineMs); }

  private:
    linux_platform::StopSignals signals_;
};

class LogSink final : public LineSink {
  public:
    explicit LogSink(OutputFile& file) : file_(file) {}
    bool write(std::string_view text) override {
        file_.append(text);
        if (file_.flushNow()) {
            return true;
        }
        failure_ = file_.finish().message;
        return false;
    }
    std::string failure() const override { return failure_; }

  private:
    OutputFile& file_;
    std::string failure_;
};

class StandardOutput final : public LineSink {
  public:
    bool write(std::string_view text) override {
        while (error_ == 0 && !text.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
            if (written > 0) {
                text.remove_prefix(static_cast<std::size_t>(written));
            } else if (written == 0 || errno != EINTR) {
                error_ = written == 0 ? EIO : errno;
            }
        }
        return error_ == 0;
    }
    std::string failure() const override {
        return "Writing standard output failed: " + std::generic_category().message(error_);
    }

  private:
    int error_ = 0;
};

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

}  // namespace

int runRecordProgram(const CommandLine& line) {
    RecordOptions options = line.record;
    if (line.cycleNote) {
        report(*line.cycleNote);
    }
    // A closed standard output must end the record through a failed write, not kill it.
    ::signal(SIGPIPE, SIG_IGN);
    // So does a file-size limit: its write fails with EFBIG, reported like a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    SignalClock clock;
    LinuxPlatform platform;

    std::string modulePath;
    if (options.pid) {
        ModulePath module;
        ProcessSample sample;
        ProcessIdentity process{static_cast<std::uint32_t>(*options.pid)};
        if (!readProcessSample(platform, process, module, sample)) {
            report("process " + std::to_string(*options.pid) + " does not exist or cannot be read");
            return 1;
        }
        modulePath = module.path.data();
    } else {
        options.file = fullPath(*options.file);
        if (options.file->size() >= kPathCapacity) {
            report("--file names a path longer than the " + std::to_string(kPathCapacity - 1) +
                   " bytes a watch can follow");
            return 1;
        }
        modulePath = *options.file;
    }

    std::unique_ptr<OutputFile> file;
    std::unique_ptr<LogSink> log;
    if (options.out) {
        file = std::make_unique<OutputFile>(*options.out);
        file->append(logHead(modulePath));
        if (!file->putInPlace()) {
            report(file->finish().message);
            return 1;
        }
        log = std::make_unique<LogSink>(*file);
    }
    StandardOutput standardOutput;

    Recorder recorder(platform, clock, options, log.get(),
                      options.quiet ? nullptr : &standardOutput);
    const RecordOutcome outcome = recorder.run();
    if (outcome.end == RecordEnd::OutputFailed) {
        report(outcome.message);
        return 1;
    }
    if (file) {
        if (const FileWriteResult closed = file->finish(); !closed.ok()) {
            report(closed.message);
            return 1;
        }
    }
    if (outcome.end == RecordEnd::TargetEnded) {
        report("process " + std::to_string(*options.pid) + " ended after " +
               std::to_string(outcome.samples) + " samples");
    }
    return 0;
}

}  // namespace tarnel::record
