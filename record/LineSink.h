// Where the record's lines go: standard output, the log file, or what a test keeps.
#pragma once

#include <string>
#include <string_view>

namespace tarnel::record {

// Stopped: a stop signal came while the sink waited to take the text.
enum class Written { Done, Failed, Stopped };

class LineSink {
  public:
    virtual ~LineSink() = default;
    // All of text, or why not; after a failure the sink takes nothing more.
    virtual Written write(std::string_view text) = 0;
    // What failed, naming the file or stream and the reason.
    virtual std::string failure() const = 0;
};

}  // namespace tarnel::record
