// The latest sample for node_exporter's textfile collector: a file that always holds one whole
// text. Each write goes to a temporary file beside it, which then takes its name, so a reader
// never sees half of it. The file is the record's own, rewritten every cycle: it is not synced
// to the disk (a crash leaves an older sample or none, never a torn one), and it keeps no owner
// or mode of an earlier file.
#pragma once

#include <string>
#include <string_view>

#include "record/LineSink.h"

namespace tarnel::record {

class TextfileSink final : public LineSink {
  public:
    explicit TextfileSink(std::string path);
    Written write(std::string_view text) override;
    std::string failure() const override { return failure_; }

  private:
    std::string path_;
    // Beside the file, named for this process, and without the ".prom" ending the collector
    // reads: two records never write one temporary, and the collector never reads one.
    std::string temporary_;
    std::string failure_;
};

}  // namespace tarnel::record
