// A log file opened for viewing: read on a thread of its own while the window is already in use,
// rows taken in as they come. The file is only ever read.
#pragma once

#include <memory>
#include <string>

#include "engine/watchlog/LogReader.h"
#include "viewer/TableLog.h"

namespace tarnel::viewer {

class FileLog final : public TableLog {
  public:
    explicit FileLog(std::string path);

    std::string title() const override;
    LogNews takeNews() override;
    // The bar moves and rows arrive smoothly.
    int newsIntervalMs() const override { return 100; }
    ReadingState readingState() const override { return state_; }
    void cancelReading() override { loader_->cancel(); }

  protected:
    std::string bytesAt(std::uint64_t offset, std::uint64_t length) const override;
    std::optional<std::string> refuseTarget(const std::string& path) const override;

  private:
    std::string path_;
    std::unique_ptr<LogLoader> loader_;
    ReadingState state_;
    bool headSeen_ = false;
};

}  // namespace tarnel::viewer
