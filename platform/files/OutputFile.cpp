#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tarnel {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 18;

std::string resolved(const std::string& path) {
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    open();
    if (fd_ >= 0) {
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    }
}

void OutputFile::open() {
    struct stat old {};
    const bool exists = ::stat(path_.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        return fail(FileWriteFailure::Open, EISDIR);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or a pipe has no old contents to keep.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            fail(FileWriteFailure::Open, errno);
        }
        return;
    }
    // A file the user may not write stays refused, as writing it in place would be.
    if (exists && ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
        return fail(FileWriteFailure::Open, errno);
    }
    target_ = exists ? resolved(path_) : path_;
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temporary_ =
            target_ + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        return fail(FileWriteFailure::Open, error);
    }
    if (exists && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        fail(FileWriteFailure::Open, errno);
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

void OutputFile::fail(FileWriteFailure failure, int error) {
    if (failure_ == FileWriteFailure::None) {
        failure_ = failure;
        error_ = error;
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
            fail(FileWriteFailure::Write, written == 0 ? EIO : errno);
            // Nothing is left of a cut-off line; if even this fails, the failure stands.
            [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(flushed_));
            used_ = 0;
            return;
        }
    }
    flushed_ += used_;
    used_ = 0;
}

bool OutputFile::flushNow() {
    if (failure_ == FileWriteFailure::None) {
        flush();
    }
    return failure_ == FileWriteFailure::None;
}

FileWriteResult OutputFile::finish() {
    if (fd_ >= 0) {
        if (failure_ == FileWriteFailure::None) {
            flush();
        }
        // A full disk may show only when the written pages go out.
        if (!temporary_.empty() && failure_ == FileWriteFailure::None && ::fsync(fd_) != 0) {
            fail(FileWriteFailure::Write, errno);
        }
        if (::close(fd_) != 0) {
            fail(FileWriteFailure::Close, errno);
        }
        fd_ = -1;
    }
    if (!temporary_.empty() && failure_ == FileWriteFailure::None) {
        if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
            temporary_.clear();
        } else {
            fail(FileWriteFailure::Replace, errno);
        }
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    if (failure_ == FileWriteFailure::None) {
        return {};
    }
    const char* what = failure_ == FileWriteFailure::Open    ? "Cannot open \""
                       : failure_ == FileWriteFailure::Write ? "Writing \""
                       : failure_ == FileWriteFailure::Close ? "Closing \""
                                                             : "Replacing \"";
    const char* tail = failure_ == FileWriteFailure::Open ? "\" for writing: " : "\" failed: ";
    return {failure_, what + path_ + tail + std::generic_category().message(error_)};
}

FileWriteResult writeFile(const std::string& path, std::string_view content) {
    OutputFile file(path);
    file.append(content);
    return file.finish();
}

}  // namespace tarnel
