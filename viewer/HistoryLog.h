// The history of the running watch, viewed as the log a Save would write of it now: it follows
// the ring as samples are added, the oldest leave a full ring, and a new watch starts it again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/watch/SampleHistory.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "viewer/TableLog.h"

namespace tarnel::viewer {

class HistoryLog final : public TableLog {
  public:
    // modulePath: the watched program's path as the log's first line names it; columns: those
    // of the watch whose records the history holds. history must outlive this.
    HistoryLog(const SampleHistory& history, std::function<std::string()> modulePath,
               std::function<LogColumns()> columns);

    std::string title() const override;
    LogNews takeNews() override;
    // Each look that finds new samples makes the whole log again (up to ten thousand lines),
    // so it looks twice a second, whatever the watch's cycle.
    int newsIntervalMs() const override { return 500; }
    ReadingState readingState() const override { return {}; }
    void cancelReading() override {}

  protected:
    std::string bytesAt(std::uint64_t offset, std::uint64_t length) const override;
    std::optional<std::string> refuseTarget(const std::string&) const override {
        return std::nullopt;
    }

  private:
    // The log text of the ring as it is now, and its table.
    void rebuild();

    const SampleHistory& history_;
    std::function<std::string()> modulePath_;
    std::function<LogColumns()> columns_;
    std::shared_ptr<const std::string> text_;
    std::int32_t position_ = 0;
    bool wrapped_ = false;
    std::int64_t oldestTime_ = 0;
    bool built_ = false;
};

}  // namespace tarnel::viewer
