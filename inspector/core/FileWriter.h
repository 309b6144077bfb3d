// Writes a prepared text into a file as it is (binary: its line ends are its own), creating the
// file or emptying it first.
#pragma once

#include <string>
#include <string_view>

namespace tarnel {

enum class FileWriteFailure { None, Open, Write, Close };

struct FileWriteResult {
    FileWriteFailure failure = FileWriteFailure::None;
    std::string message;  // names the file and the reason; empty on success

    bool ok() const { return failure == FileWriteFailure::None; }
};

// Success only when every byte reached the file and it closed cleanly.
FileWriteResult writeFile(const std::string& path, std::string_view content);

}  // namespace tarnel
