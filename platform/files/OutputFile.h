// Files the program writes for the user: written in binary through one large buffer (line ends are
// the caller's own), and reported whole or not at all. What the user may write is written whatever
// its name or folder; what the user may not is refused for the system's own reason, untouched. A
// file there keeps its owner, group, mode and links, and a link keeps naming the file it named.
// A new file, or a regular one under its only name, is saved safely: written as a temporary file
// beside it that takes its owner and mode, and put in its place only once every byte reached the
// disk, so a failed save leaves the old file as it was and no fragment behind. Where that cannot
// be done faithfully the file is written in place, as a shell's redirection writes it: a file with
// more links or an access list, a FIFO, a device, a file of /proc, an owner the temporary cannot
// take, a name with no room for the temporary's, a folder that takes no new name. A FIFO without
// a reader is refused. A failed write in place leaves what was written before it; a file the save
// created is removed.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnel {

enum class FileWriteFailure { None, Open, Write, Close, Replace };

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

    // For a file written as it goes: writes what is buffered now. False once something failed;
    // a write that fails part-way is taken back, so the file ends with the last whole flush.
    bool flushNow();

    // Writes what is buffered, closes and puts the file in place. Success only when every byte
    // reached the file and it closed cleanly; on failure a file saved safely is untouched. A
    // temporary or created file never finished is removed.
    FileWriteResult finish();

  private:
    void open();
    // Sets the safe save up, or records why it failed; false where it cannot be done faithfully
    // and the file is written in place. old is the file there, if any.
    bool openTemporary(const struct stat* old);
    // Removes the temporary, or the file this save created, when the save did not complete.
    void discardUnfinished();
    void flush();
    void fail(FileWriteFailure failure, int error);

    std::string path_;       // as the caller named it, for the messages
    std::string target_;     // the file that is replaced: the path, or what its link names
    std::string temporary_;  // empty when written in place
    bool created_ = false;   // written in place into a file this save created
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;  // bytes that reached the file
    FileWriteFailure failure_ = FileWriteFailure::None;
    int error_ = 0;
};

// The whole content in one go.
FileWriteResult writeFile(const std::string& path, std::string_view content);

}  // namespace tarnel
