#include "platform/files/SmallFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tarnel {
namespace {

bool writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SmallFileRead readSmallFile(const std::string& path, std::string& text) {
    // Without blocking: a FIFO planted at the path would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::Unusable;
    }
    struct stat info {};
    SmallFileRead result = SmallFileRead::Unusable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= kMaxSmallFileSize) {
        text.clear();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                result = n == 0 ? SmallFileRead::Read : SmallFileRead::Unusable;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMaxSmallFileSize) {
                break;  // grew while being read
            }
        }
    }
    ::close(fd);
    return result;
}

bool readFileHead(const std::string& path, std::size_t n, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    text.resize(n);
    std::size_t got = 0;
    while (read && got < n) {
        const ssize_t r = ::read(fd, text.data() + got, n - got);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        read = r >= 0;
        if (r <= 0) {
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    text.resize(got);
    return read;
}

bool replaceFile(const std::string& path, std::string_view content) {
    if (path.empty()) {
        return false;
    }
    mode_t mode = 0666;
    struct stat info {};
    const bool existing = ::lstat(path.c_str(), &info) == 0;
    if (existing) {
        // A link may have been planted by anyone who can write the folder, to make a privileged
        // run write elsewhere; a file of another user or one its owner made read-only is theirs.
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & S_IWUSR) == 0) {
            return false;
        }
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    // The rename replaces the folder's entry itself and never follows a link put there since.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    ::unlink(temporary.c_str());  // left by an earlier process that had this number
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    // The creation mode passes through the umask; an existing file's own rights are restored.
    const bool written =
        (!existing || ::fchmod(fd, mode) == 0) && writeAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

void createFoldersTo(const std::string& file) {
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        ::mkdir(file.substr(0, slash).c_str(), 0700);
    }
}

}  // namespace tarnel
