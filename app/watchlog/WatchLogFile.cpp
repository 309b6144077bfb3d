/*
 * Writes a watch log to a file in one pass: a head of the process label, the module path and the
 * title lines, then one formatted line per sample in the ring, oldest first, numbered from 1.
 * FileSink gathers all text in a 256 KiB buffer and writes it out when the buffer is full and once
 * at the end. After any failed write it takes no more text. writeWatchLog returns a write error
 * before any error from closing, and each failure message names the step, the path and the
 * system's text for the error.
 */
#include "app/watchlog/WatchLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include "app/watchlog/WatchLogFormat.h"

namespace tarnel {

namespace {

// Collects the lines in one large buffer and hands it to the file in few system calls.
class FileSink {
  public:
    explicit FileSink(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kSize)) {}

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

    void append(std::string_view text) {
        while (!text.empty() && !failed()) {
            // A full buffer is written out before more is copied; a failed flush leaves failed()
            // true, so the loop ends and the rest of the text is dropped.
            if (used_ == kSize) {
                flush();
                continue;
            }
            const std::size_t n = std::min(text.size(), kSize - used_);
            std::copy_n(text.data(), n, buffer_.get() + used_);
            used_ += n;
            text.remove_prefix(n);
        }
    }

    // Room for n bytes at the end of the buffer, or null once a write has failed.
    char* reserve(std::size_t n) {
        // n must be at most kSize, or even an empty buffer cannot hold it.
        if (kSize - used_ < n) {
            flush();
        }
        return failed() ? nullptr : buffer_.get() + used_;
    }
    void commit(std::size_t n) { used_ += n; }

    void flush() {
        const char* p = buffer_.get();
        std::size_t left = used_;
        // Partial writes and EINTR are retried; a write of zero bytes counts as EIO, so the loop
        // cannot spin.
        while (left > 0 && !failed()) {
            const ssize_t written = ::write(fd_, p, left);
            if (written > 0) {
                p += written;
                left -= static_cast<std::size_t>(written);
            } else if (written == 0) {
                error_ = EIO;
            } else if (errno != EINTR) {
                error_ = errno;
            }
        }
        // The buffer is emptied even after a failure; later appends still stop on failed().
        used_ = 0;
    }

  private:
    static constexpr std::size_t kSize = std::size_t{1} << 18;

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

LogWriteResult failure(LogFailure step, const std::string& path, int error) {
    const char* what = step == LogFailure::Open    ? "Cannot open \""
                       : step == LogFailure::Write ? "Writing \""
                                                   : "Closing \"";
    const char* tail = step == LogFailure::Open ? "\" for writing: " : "\" failed: ";
    return {step, what + path + tail + std::generic_category().message(error)};
}

void writeRecords(FileSink& sink, std::span<const SampleRecord> records, std::int32_t& row) {
    for (const SampleRecord& r : records) {
        // Each line gets kLogLineMax bytes of room, and only the length that formatLogLine returns
        // is committed.
        char* line = sink.reserve(kLogLineMax);
        if (line == nullptr) {
            return;
        }
        sink.commit(formatLogLine(r, row++, line));
    }
}

}  // namespace

LogWriteResult writeWatchLog(const std::string& path, std::string_view modulePath,
                             const LogRing& ring) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return failure(LogFailure::Open, path, errno);
    }
    FileSink sink(fd);
    sink.append(kLogProcessLabel);
    sink.append(modulePath);
    sink.append(kLogLineEnd);
    sink.append(kLogTitleLines);

    std::int32_t row = 1;
    // When the ring has wrapped, the oldest record sits at position: with 5 slots and position 2
    // the rows go out as slots 2, 3, 4, 0, 1. When it has not wrapped, only the slots before
    // position hold records.
    const auto position = static_cast<std::size_t>(ring.position);
    if (ring.wrapped) {
        writeRecords(sink, ring.records.subspan(position), row);
    }
    writeRecords(sink, ring.records.first(position), row);
    sink.flush();

    const int writeError = sink.error();
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (writeError != 0) {
        return failure(LogFailure::Write, path, writeError);
    }
    if (!closed) {
        return failure(LogFailure::Close, path, closeError);
    }
    return {};
}

}  // namespace tarnel
