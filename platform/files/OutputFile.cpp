#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The folder takes no new name beside the file, though the file may still be written: the name
// is too long, the user may not write the folder, its file system is read-only, or it is one such
// as /proc that creates nothing.
bool folderRefuses(int error) {
    return error == ENAMETOOLONG || error == EACCES || error == EPERM || error == EROFS ||
           error == ENOENT;
}

// The old file as a whole could be replaced: a regular file under its only name (a second link
// would be split from it) with no access list (the temporary would not grant what it grants).
bool replaceable(int fd, const struct stat& old) {
    return S_ISREG(old.st_mode) && old.st_nlink == 1 &&
           ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) < 0;
}

// The temporary stands in for the old file only as the same owner, group and mode on the same
// file system. Owner first: a change of owner clears the set-id bits.
bool takesPlaceOf(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    // A user outside the file's group loses its set-group-id bit without an error.
    return ::fchmod(fd, old.st_mode & 07777) == 0 && ::fstat(fd, &now) == 0 &&
           now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777) && now.st_dev == old.st_dev;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    open();
    if (fd_ >= 0) {
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    }
}

void OutputFile::open() {
    // The file as it is, neither created nor emptied: the open answers whether the user may write
    // it and pins what the checks below look at. Without waiting: a FIFO without a reader is
    // refused, as none may ever come.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 && errno != ENOENT) {
        return fail(FileWriteFailure::Open, errno);
    }
    struct stat old {};
    const bool exists = fd_ >= 0;
    // Once open, the writes wait as usual.
    if (exists && (::fstat(fd_, &old) != 0 || ::fcntl(fd_, F_SETFL, 0) != 0)) {
        return fail(FileWriteFailure::Open, errno);
    }
    if ((!exists || replaceable(fd_, old)) && openTemporary(exists ? &old : nullptr)) {
        return;
    }
    if (!exists) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        created_ = fd_ >= 0;
        if (fd_ < 0) {
            fail(FileWriteFailure::Open, errno);
        }
    } else if (S_ISREG(old.st_mode) && old.st_size > 0 && ::ftruncate(fd_, 0) != 0) {
        fail(FileWriteFailure::Open, errno);
    }
}

bool OutputFile::openTemporary(const struct stat* old) {
    // The rename replaces what the path names through its links, and only the file checked.
    target_ = old != nullptr ? resolved(path_) : path_;
    struct stat named {};
    if (old != nullptr && (::lstat(target_.c_str(), &named) != 0 || named.st_dev != old->st_dev ||
                           named.st_ino != old->st_ino)) {
        return false;
    }
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary_ =
            target_ + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        if (folderRefuses(error)) {
            return false;
        }
        fail(FileWriteFailure::Open, error);
        return true;
    }
    if (old != nullptr && !takesPlaceOf(fd, *old)) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    return true;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    discardUnfinished();
}

void OutputFile::discardUnfinished() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    } else if (created_) {
        ::unlink(path_.c_str());
    }
    temporary_.clear();
    created_ = false;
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
    if (!temporary_.empty() && failure_ == FileWriteFailure::None &&
        ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(FileWriteFailure::Replace, errno);
    }
    if (failure_ == FileWriteFailure::None) {
        temporary_.clear();
        created_ = false;
        return {};
    }
    discardUnfinished();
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
