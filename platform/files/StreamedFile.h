// A file written as it goes, such as the log of a record, opened in place as a shell's
// redirection opens it: an existing file keeps its owner, mode and links, and what the user may
// write is written whatever its name or folder. A regular file is locked against a second writer
// and its old contents are cut away only when the first line after the head comes; a FIFO, a
// pipe or a device is written as a stream. Every wait (a FIFO without a reader, a full pipe) ends
// on a stop signal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/StopSignals.h"
#include "platform/linux/UniqueFd.h"

namespace tarnel {

enum class StreamStatus { Done, Failed, Stopped };

// Whether a write to the descriptor may block: one that never does (opened non-blocking) is
// written at once and waited on only when full, so that a write with room costs no poll.
enum class Blocking { May, Never };

// All of text into fd, waiting while fd takes no more; Stopped on a stop signal, Failed with
// the reason in error.
StreamStatus writeWhole(int fd, std::string_view text, linux_platform::StopSignals& signals,
                        int& error, Blocking blocking);

class StreamedFile {
  public:
    StreamedFile(std::string path, linux_platform::StopSignals& signals);

    // Opens the file, waiting for a FIFO's reader (waiting is called once before that wait),
    // and locks a regular one. head is the file's first text: written at once into an empty file
    // or a stream, else before the first line, once the old contents are gone.
    StreamStatus open(std::string head, void (*waiting)(const std::string& path));
    // One whole line; a line that fails part-way is taken back from a regular file.
    StreamStatus write(std::string_view line);
    // Closes the file; Failed when the close reports a lost write.
    StreamStatus close();

    // What failed, naming the file and the reason.
    std::string failure() const;

  private:
    StreamStatus put(std::string_view text);
    StreamStatus fail(const char* what, const char* tail, int error);

    std::string path_;
    linux_platform::StopSignals& signals_;
    linux_platform::UniqueFd fd_;
    bool regular_ = false;
    bool cutPending_ = false;  // old contents wait for the first line
    std::string head_;         // not yet written
    std::uint64_t whole_ = 0;  // bytes of whole lines in a regular file
    std::string failure_;
};

}  // namespace tarnel
