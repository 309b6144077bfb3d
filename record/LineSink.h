// Where the record's lines go: standard output, the log file, or what a test keeps.
#pragma once

#include <string>
#include <string_view>

namespace tarnel::record {

class LineSink {
  public:
    virtual ~LineSink() = default;
    // All of text, or false; after a failure the sink takes nothing more.
    virtual bool write(std::string_view text) = 0;
    // What failed, naming the file or stream and the reason.
    virtual std::string failure() const = 0;
};

}  // namespace tarnel::record
