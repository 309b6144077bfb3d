#include "platform/files/StreamedFile.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tarnel {

namespace {

// A FIFO tells no one that a reader came: it is opened again this often meanwhile.
constexpr std::int64_t kReaderLookMs = 100;

std::string reason(int error) {
    return std::generic_category().message(error);
}

}  // namespace

StreamStatus writeWhole(int fd, std::string_view text, linux_platform::StopSignals& signals,
                        int& error, Blocking blocking) {
    bool full = blocking == Blocking::May;
    while (!text.empty()) {
        if (full &&
            signals.wait(fd, POLLOUT, std::nullopt) == linux_platform::StopSignals::Wake::Stopped) {
            return StreamStatus::Stopped;
        }
        // Once poll calls a pipe ready, a write of at most PIPE_BUF bytes finds room even where
        // the descriptor blocks: standard output is shared and keeps its own flags.
        const ssize_t n = ::write(fd, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            full = true;
        } else if (n == 0 || errno != EINTR) {
            error = n == 0 ? EIO : errno;
            return StreamStatus::Failed;
        }
    }
    return StreamStatus::Done;
}

StreamedFile::StreamedFile(std::string path, linux_platform::StopSignals& signals)
    : path_(std::move(path)), signals_(signals) {}

StreamStatus StreamedFile::open(std::string head, void (*waiting)(const std::string& path)) {
    for (bool told = false; !fd_;) {
        // No O_TRUNC: the old contents stay until the first line.
        fd_.reset(
            ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        if (fd_) {
            break;
        }
        const int error = errno;
        struct stat info {};
        if (error == ENXIO && ::stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            if (!std::exchange(told, true)) {
                waiting(path_);
            }
            if (signals_.wait(-1, 0, linux_platform::StopSignals::nowMs() + kReaderLookMs) ==
                linux_platform::StopSignals::Wake::Stopped) {
                return StreamStatus::Stopped;
            }
        } else if (error != EINTR) {
            return fail("Cannot open \"", "\" for writing: ", error);
        }
    }
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) {
        return fail("Cannot open \"", "\" for writing: ", errno);
    }
    regular_ = S_ISREG(info.st_mode);
    // A file system without locks still takes the log; only a lock held elsewhere refuses it.
    if (regular_ && ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        failure_ = "Cannot write \"" + path_ + "\": another record is writing to it (it is locked)";
        fd_.reset();
        return StreamStatus::Failed;
    }
    head_ = std::move(head);
    cutPending_ = regular_ && info.st_size > 0;
    if (cutPending_) {
        return StreamStatus::Done;
    }
    const StreamStatus status = put(head_);
    head_.clear();
    return status;
}

StreamStatus StreamedFile::write(std::string_view line) {
    if (!fd_) {
        return StreamStatus::Failed;
    }
    if (std::exchange(cutPending_, false) && ::ftruncate(fd_.get(), 0) != 0) {
        return fail("Writing \"", "\" failed: ", errno);
    }
    if (!head_.empty()) {
        if (const StreamStatus status = put(head_); status != StreamStatus::Done) {
            return status;
        }
        head_.clear();
    }
    return put(line);
}

StreamStatus StreamedFile::put(std::string_view text) {
    int error = 0;
    const StreamStatus status = writeWhole(fd_.get(), text, signals_, error, Blocking::Never);
    if (status == StreamStatus::Done) {
        whole_ += text.size();
        return status;
    }
    if (regular_) {
        // Nothing is left of a cut-off line; if even this fails, the failure stands.
        [[maybe_unused]] const int cut = ::ftruncate(fd_.get(), static_cast<off_t>(whole_));
    }
    return status == StreamStatus::Stopped ? status : fail("Writing \"", "\" failed: ", error);
}

StreamStatus StreamedFile::close() {
    if (fd_ && ::close(fd_.release()) != 0) {
        return fail("Closing \"", "\" failed: ", errno);
    }
    return failure_.empty() ? StreamStatus::Done : StreamStatus::Failed;
}

StreamStatus StreamedFile::fail(const char* what, const char* tail, int error) {
    failure_ = what + path_ + tail + reason(error);
    fd_.reset();
    return StreamStatus::Failed;
}

std::string StreamedFile::failure() const {
    return failure_;
}

}  // namespace tarnel
