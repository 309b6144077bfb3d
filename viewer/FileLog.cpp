/*
 * Turns the background LogLoader's progress into the viewer's reading state. Each takeNews polls
 * the loader, which adds rows to table_, and updates the fraction read until loading ends. At the
 * end, the outcome's refusal or notes become the message, and later calls return only the row
 * count. bytesAt reopens the file and reads it with pread on every call, and refuseTarget compares
 * device and inode with the viewed file.
 */
#include "viewer/FileLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tarnel::viewer {

FileLog::FileLog(std::string path)
    : path_(std::move(path)), loader_(std::make_unique<LogLoader>(path_)) {
    // Reading is under way from construction, since the loader is made in the initialiser list.
    state_.reading = true;
    state_.fraction = 0;
}

std::string FileLog::title() const {
    return std::filesystem::path(path_).filename().string();
}

LogNews FileLog::takeNews() {
    LogNews news;
    news.rowsBefore = rowCount();
    if (!state_.reading) {
        return news;
    }
    const LogLoadProgress progress = loader_->poll(table_);
    // The table's arrival is announced once, on the first poll that finds it.
    if (table_ && !headSeen_) {
        headSeen_ = true;
        tableChanged();
    }
    // A zero total gives a fraction of 0 instead of a division by zero.
    state_.fraction = progress.bytesTotal > 0 ? static_cast<double>(progress.bytesRead) /
                                                    static_cast<double>(progress.bytesTotal)
                                              : 0;
    if (progress.status == LogLoadStatus::Reading) {
        return news;
    }
    state_.reading = false;
    state_.fraction = 1;
    const LogLoadOutcome& outcome = loader_->outcome();
    if (outcome.refusal) {
        state_.failed = true;
        state_.message = *outcome.refusal;
        tableChanged();
        return news;
    }
    std::string message;
    for (const std::string& note : outcome.notes) {
        // Notes are joined by "; ".
        message += (message.empty() ? "" : "; ") + note;
    }
    if (progress.status == LogLoadStatus::Cancelled) {
        // The result reads like "Reading was cancelled: the first 500 rows are shown." followed by
        // any notes.
        message = "Reading was cancelled: the first " + std::to_string(rowCount()) +
                  " rows are shown." + (message.empty() ? "" : " " + message);
    }
    state_.message = message;
    return news;
}

std::string FileLog::bytesAt(std::uint64_t offset, std::uint64_t length) const {
    std::string bytes;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return bytes;
    }
    bytes.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        // The loop stops at end of file or on an error, so the result may be shorter than
        // `length`, or empty.
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> FileLog::refuseTarget(const std::string& path) const {
    struct stat opened {};
    struct stat target {};
    if (::stat(path_.c_str(), &opened) == 0 && ::stat(path.c_str(), &target) == 0 &&
        opened.st_dev == target.st_dev && opened.st_ino == target.st_ino) {
        return "That is the log being viewed, which is never written: choose another file.";
    }
    return std::nullopt;
}

}  // namespace tarnel::viewer
