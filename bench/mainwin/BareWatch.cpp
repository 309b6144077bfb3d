/*
 * Samples one process through its /proc stat, status and io files, opened once in the constructor,
 * reread from the start at each sample and closed in the destructor. Each sample turns clock ticks
 * into processor percents against the previous sample, memory sizes into bytes, and io counters
 * into totals and growth since the first sample, then formats the 14 texts and appends one graph
 * point. The first sample only sets the baselines and returns false.
 */
#include "bench/mainwin/BareWatch.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarnel::bench {

namespace {

// Microseconds from the monotonic clock, so changes to the wall clock do not disturb elapsed times
// or rates.
std::int64_t monotonicUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

// The watch's figures, grouped by thousands as the program groups them.
std::string grouped(long long value) {
    char digits[24];
    // A negative value is negated in unsigned arithmetic, which also holds the most negative long
    // long, and its sign is put back in front of the digits.
    const int n = std::snprintf(digits, sizeof digits, "%llu",
                                value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value));
    std::string text = value < 0 ? "-" : "";
    for (int i = 0; i < n; ++i) {
        // A comma precedes each digit that starts a group of three counted from the right: for
        // 1234567, n is 7 and commas come before i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

long long keyed(const char* text, const char* key) {
    const char* at = std::strstr(text, key);
    // A key that is absent gives 0; atoll skips the spaces after the key and stops at the unit.
    return at != nullptr ? std::atoll(at + std::strlen(key)) : 0;
}

}  // namespace

BareWatch::BareWatch(int pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/";
    stat_ = ::open((folder + "stat").c_str(), O_RDONLY | O_CLOEXEC);
    status_ = ::open((folder + "status").c_str(), O_RDONLY | O_CLOEXEC);
    io_ = ::open((folder + "io").c_str(), O_RDONLY | O_CLOEXEC);
    ticksPerSecond_ = static_cast<double>(sysconf(_SC_CLK_TCK));
    processors_ = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
    startUs_ = monotonicUs();
}

BareWatch::~BareWatch() {
    for (const int fd : {stat_, status_, io_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// A file read whole from its start into the buffer; false when it cannot be.
bool BareWatch::read(int fd) {
    // Reading at offset 0 rereads the kept descriptor without seeking; one byte is kept for the
    // terminator, and a failed or empty read leaves an empty string.
    const ssize_t n = ::pread(fd, buffer_.data(), buffer_.size() - 1, 0);
    buffer_[n > 0 ? static_cast<std::size_t>(n) : 0] = '\0';
    return n > 0;
}

bool BareWatch::sample() {
    long long user = 0;
    long long kernel = 0;
    if (read(stat_)) {
        // The fields after the name, which may hold spaces and parentheses itself.
        const char* fields = std::strrchr(buffer_.data(), ')');
        if (fields == nullptr ||
            std::sscanf(fields, ") %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &user,
                        &kernel) != 2) {
            return false;
        }
    }
    long long resident = 0;
    long long peak = 0;
    long long data = 0;
    if (read(status_)) {
        // status gives these sizes in kB.
        resident = keyed(buffer_.data(), "VmRSS:") * 1024;
        peak = keyed(buffer_.data(), "VmHWM:") * 1024;
        data = (keyed(buffer_.data(), "VmData:") + keyed(buffer_.data(), "VmStk:")) * 1024;
    }
    long long readBytes = 0;
    long long writeBytes = 0;
    if (read(io_)) {
        readBytes = keyed(buffer_.data(), "rchar:");
        writeBytes = keyed(buffer_.data(), "wchar:");
    }
    const std::int64_t nowUs = monotonicUs();
    const bool shown = !first_;
    if (first_) {
        baseRead_ = readBytes;
        baseWrite_ = writeBytes;
        first_ = false;
    } else {
        const double seconds = static_cast<double>(nowUs - lastUs_) / 1e6;
        const auto percent = [&](long long ticks) {
            // For example, 50 ticks at 100 per second over 1 s on 4 processors gives 100 * 50 /
            // 100 / 1 / 4 = 12.5, truncated to 12.
            return static_cast<int>(100.0 * static_cast<double>(ticks) / ticksPerSecond_ / seconds /
                                    processors_);
        };
        const int total = percent(user + kernel - lastUser_ - lastKernel_);
        const long long elapsed = (nowUs - startUs_) / 1'000'000;
        char clock[32];
        // Time since construction; 3725 s shows as 1:02:05.
        std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", elapsed / 3600, elapsed / 60 % 60,
                      elapsed % 60);
        const auto secondsOf = [&](long long ticks) {
            char text[32];
            std::snprintf(text, sizeof text, "%0.3f", static_cast<double>(ticks) / ticksPerSecond_);
            return std::string(text);
        };
        texts_ = {clock,
                  std::to_string(total),
                  std::to_string(percent(kernel - lastKernel_)),
                  std::to_string(percent(user - lastUser_)),
                  secondsOf(user + kernel),
                  secondsOf(kernel),
                  secondsOf(user),
                  grouped(resident),
                  grouped(peak),
                  grouped(data),
                  grouped(readBytes),
                  grouped(writeBytes),
                  grouped(readBytes - baseRead_),
                  grouped(writeBytes - baseWrite_)};
        points_.push_back(total);
        // Only the newest kGraphWidth points are kept, one per pixel of the graph.
        if (points_.size() > kGraphWidth) {
            points_.pop_front();
        }
    }
    // Stored on the first sample too, so the second one has something to subtract.
    lastUser_ = user;
    lastKernel_ = kernel;
    lastUs_ = nowUs;
    return shown;
}

}  // namespace tarnel::bench
