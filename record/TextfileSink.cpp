/*
 * Writes each text whole to a temporary file beside the target and then renames it onto the target
 * path, so the target changes only by that one rename. Any failing step ends the attempt, removes
 * the temporary when one was created, keeps an errno-based message for failure() and returns
 * Failed.
 */
#include "record/TextfileSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "record/ProgramReport.h"

namespace tarnel::record {

// The temporary name adds this process's identifier, so "node.prom" written by process 4242 goes
// first to "node.prom.4242.tmp".
TextfileSink::TextfileSink(std::string path)
    : path_(std::move(path)), temporary_(path_ + "." + std::to_string(::getpid()) + ".tmp") {}

Written TextfileSink::write(std::string_view text) {
    // O_EXCL with O_NOFOLLOW makes the open fail rather than write into a file or follow a link
    // already at the temporary's name; the 0666 mode is then narrowed by the process umask.
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(temporary_.c_str(), kCreate, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier record that ended mid-write, or put there by someone else: it is
        // never written through, only replaced.
        ::unlink(temporary_.c_str());
        // One retry only: if the name is taken again after the unlink, fd stays negative and the
        // errno of this open becomes the reported error.
        fd = ::open(temporary_.c_str(), kCreate, 0666);
    }
    int error = fd < 0 ? errno : 0;
    // Short writes continue from `done`, EINTR retries the same write, and a zero return counts as
    // EIO so the loop cannot spin forever.
    for (std::size_t done = 0; error == 0 && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            error = n == 0 ? EIO : errno;
        }
    }
    // An error from close is kept only when nothing failed before it, so the first error is the
    // one reported.
    if (fd >= 0 && ::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = errno;
    }
    if (error == 0) {
        return Written::Done;
    }
    // The temporary exists only if this call created it.
    if (fd >= 0) {
        ::unlink(temporary_.c_str());
    }
    failure_ = "Writing " + quoted(path_) + " failed: " + std::generic_category().message(error);
    return Written::Failed;
}

}  // namespace tarnel::record
