#include "inspector/core/FileWriter.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tarnel {

namespace {

FileWriteResult failure(FileWriteFailure step, const std::string& path, int error) {
    const char* what = step == FileWriteFailure::Open    ? "Cannot open \""
                       : step == FileWriteFailure::Write ? "Writing \""
                                                         : "Closing \"";
    const char* tail = step == FileWriteFailure::Open ? "\" for writing: " : "\" failed: ";
    // The C library need not set errno on every failure; an unknown cause reads as an I/O error.
    return {step, what + path + tail + std::generic_category().message(error != 0 ? error : EIO)};
}

}  // namespace

FileWriteResult writeFile(const std::string& path, std::string_view content) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return failure(FileWriteFailure::Open, path, errno);
    }
    errno = 0;
    if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
        const int error = errno;
        std::fclose(file);
        return failure(FileWriteFailure::Write, path, error);
    }
    errno = 0;
    // Closing flushes what the C library still buffers, so a full disk may show only here.
    if (std::fclose(file) != 0) {
        return failure(FileWriteFailure::Close, path, errno);
    }
    return {};
}

}  // namespace tarnel
