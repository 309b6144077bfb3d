// Files the program writes for the user: created or emptied, written in binary through one large
// buffer (line ends are the caller's own), and reported whole or not at all.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tarnel {

enum class FileWriteFailure { None, Open, Write, Close };

struct FileWriteResult {
    FileWriteFailure failure = FileWriteFailure::None;
    std::string message;  // names the file and the reason; empty on success

    bool ok() const { return failure == FileWriteFailure::None; }
};

class OutputFile {
  public:
    explicit OutputFile(std::string path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    void append(std::string_view text);
    // Room for n bytes (n at most the buffer's size), or null once something has failed; commit
    // says how many of them were filled.
    char* reserve(std::size_t n);
    void commit(std::size_t n) { used_ += n; }

    // Writes what is buffered and closes. Success only when every byte reached the file and it
    // closed cleanly; after a failed write the file keeps what was written before it.
    FileWriteResult finish();

  private:
    void flush();

    std::string path_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    FileWriteFailure failure_ = FileWriteFailure::None;
    int error_ = 0;
};

// The whole content in one go.
FileWriteResult writeFile(const std::string& path, std::string_view content);

}  // namespace tarnel
