#include "platform/linux/ExeLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnel::linux_platform {

ExeReading readExeLink(int dirFd, std::span<char> buffer) {
    const ssize_t n = ::readlinkat(dirFd, "exe", buffer.data(), buffer.size());
    if (n >= 0) {
        return {ExeLink::Module, std::string_view(buffer.data(), static_cast<std::size_t>(n))};
    }
    if (errno == EACCES || errno == EPERM) {
        return {ExeLink::Refused, {}};
    }
    // A process without an address space has no exe link but still has its other files; a gone
    // process has none.
    struct stat st {};
    if (errno == ENOENT && ::fstatat(dirFd, "stat", &st, 0) == 0) {
        return {ExeLink::NoModule, {}};
    }
    return {ExeLink::Gone, {}};
}

}  // namespace tarnel::linux_platform
