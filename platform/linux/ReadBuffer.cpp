#include "platform/linux/ReadBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/linux/UniqueFd.h"

namespace tarnel::linux_platform {

namespace {
// Far above any text the layer reads; a file this large is treated as unreadable.
constexpr std::size_t kMaxSize = std::size_t{16} << 20;
}  // namespace

ReadBuffer::ReadBuffer(std::size_t initialSize) : bytes_(initialSize > 0 ? initialSize : 1) {}

std::optional<std::string_view> ReadBuffer::readWhole(int fd) {
    if (fd < 0) {
        return std::nullopt;
    }
    for (;;) {
        const ssize_t n = ::pread(fd, bytes_.data(), bytes_.size(), 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        const auto got = static_cast<std::size_t>(n);
        // The kernel hands a whole text file to one read that has room for it; a full buffer may
        // have cut it, so read again with more room.
        if (got < bytes_.size()) {
            return std::string_view(bytes_.data(), got);
        }
        if (!grow()) {
            return std::nullopt;
        }
    }
}

std::optional<std::string_view> ReadBuffer::readAll(int fd) {
    if (fd < 0) {
        return std::nullopt;
    }
    std::size_t used = 0;
    for (;;) {
        if (used == bytes_.size() && !grow()) {
            return std::nullopt;
        }
        const ssize_t n =
            ::pread(fd, bytes_.data() + used, bytes_.size() - used, static_cast<off_t>(used));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return std::string_view(bytes_.data(), used);
        }
        used += static_cast<std::size_t>(n);
    }
}

std::optional<std::string_view> ReadBuffer::readToEndAt(int dirFd, const char* name) {
    const UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC));
    return readAll(fd.get());
}

bool ReadBuffer::grow() {
    if (bytes_.size() >= kMaxSize) {
        return false;
    }
    try {
        bytes_.resize(bytes_.size() * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::optional<std::string_view> ReadBuffer::readWholeAt(int dirFd, const char* name) {
    const UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC));
    return readWhole(fd.get());
}

}  // namespace tarnel::linux_platform
