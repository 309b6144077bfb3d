#include "app/settings/SettingsFile.h"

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

// Far above any file this program writes; a larger one is not read into memory.
constexpr off_t kMaxFileSize = 1 << 20;

enum class ReadResult { Missing, Read, Unusable };

ReadResult readFile(const std::string& path, std::string& text, mode_t& mode) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    }
    struct stat info {};
    ReadResult result = ReadResult::Unusable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileSize) {
        mode = info.st_mode & 07777;
        text.clear();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                result = n == 0 ? ReadResult::Read : ReadResult::Unusable;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > static_cast<std::size_t>(kMaxFileSize)) {
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

bool writeAll(int fd, const std::string& text) {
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

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// Creates every missing folder on the way to the file.
void createFolders(const std::string& file) {
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        ::mkdir(file.substr(0, slash).c_str(), 0700);
    }
}

}  // namespace

std::string prepareSettingsPath() {
    const std::string home = homeFolder();
    std::string path = settingsPath(std::getenv("XDG_CONFIG_HOME"), home.c_str());
    if (!path.empty()) {
        createFolders(path);
    }
    return path;
}

Settings loadSettings(const std::string& path) {
    std::string text;
    mode_t mode = 0;
    return readFile(path, text, mode) == ReadResult::Read ? parseSettings(text) : Settings{};
}

bool saveSettings(const std::string& path, const Settings& settings) {
    if (path.empty()) {
        return false;
    }
    std::string text;
    mode_t mode = 0666;
    const ReadResult existing = readFile(path, text, mode);
    if (existing == ReadResult::Unusable) {
        return false;  // not ours to overwrite unseen
    }
    std::string target = path;
    if (existing == ReadResult::Read) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const std::string temporary = target + "." + std::to_string(::getpid()) + ".tmp";
    ::unlink(temporary.c_str());  // left by an earlier process that had this number
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    const bool written = (existing == ReadResult::Missing || ::fchmod(fd, mode) == 0) &&
                         writeAll(fd, formatSettings(text, settings)) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), target.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace tarnel
