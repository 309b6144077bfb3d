#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tarnel {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 18;

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        failure_ = FileWriteFailure::Open;
        error_ = errno;
        return;
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void OutputFile::append(std::string_view text) {
    while (!text.empty() && failure_ == FileWriteFailure::None) {
        if (used_ == kBufferSize) {
            flush();
            continue;
        }
        const std::size_t n = std::min(text.size(), kBufferSize - used_);
        std::copy_n(text.data(), n, buffer_.get() + used_);
        used_ += n;
        text.remove_prefix(n);
    }
}

char* OutputFile::reserve(std::size_t n) {
    if (failure_ == FileWriteFailure::None && kBufferSize - used_ < n) {
        flush();
    }
    return failure_ == FileWriteFailure::None ? buffer_.get() + used_ : nullptr;
}

void OutputFile::flush() {
    const char* p = buffer_.get();
    std::size_t left = used_;
    while (left > 0 && failure_ == FileWriteFailure::None) {
        const ssize_t written = ::write(fd_, p, left);
        if (written > 0) {
            p += written;
            left -= static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            failure_ = FileWriteFailure::Write;
            error_ = written == 0 ? EIO : errno;
        }
    }
    used_ = 0;
}

FileWriteResult OutputFile::finish() {
    if (fd_ >= 0) {
        if (failure_ == FileWriteFailure::None) {
            flush();
        }
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0 && failure_ == FileWriteFailure::None) {
            failure_ = FileWriteFailure::Close;
            error_ = errno;
        }
    }
    if (failure_ == FileWriteFailure::None) {
        return {};
    }
    const char* what = failure_ == FileWriteFailure::Open    ? "Cannot open \""
                       : failure_ == FileWriteFailure::Write ? "Writing \""
                                                             : "Closing \"";
    const char* tail = failure_ == FileWriteFailure::Open ? "\" for writing: " : "\" failed: ";
    return {failure_, what + path_ + tail + std::generic_category().message(error_)};
}

FileWriteResult writeFile(const std::string& path, std::string_view content) {
    OutputFile file(path);
    file.append(content);
    return file.finish();
}

}  // namespace tarnel
