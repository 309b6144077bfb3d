/*
 * Presents the watch's sample ring as a log. takeNews compares the ring's position, wrapped flag
 * and oldest record time with what it saw last. From that it decides whether the ring restarted or
 * how many rows left its oldest end, and rebuild writes the whole log text from the oldest record
 * to the newest. The text is then parsed and the table replaced. Both bytesAt and the
 * MemoryLogText given to the table read the same shared string.
 */
#include "viewer/HistoryLog.h"

#include <filesystem>

#include "engine/watchlog/LogParser.h"
#include "engine/watchlog/WatchLogFormat.h"

namespace tarnel::viewer {

namespace {

class MemoryLogText final : public LogText {
  public:
    explicit MemoryLogText(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}

    // An offset equal to the size gives an empty line; only an offset past it gives none.
    std::optional<std::string> lineAt(std::uint64_t offset) const override {
        if (offset > text_->size()) {
            return std::nullopt;
        }
        std::string_view line = std::string_view(*text_).substr(offset);
        // With no newline, the line runs to the end of the text.
        line = line.substr(0, line.find('\n'));
        // A trailing CR is stripped, so CRLF lines read like LF ones.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return std::string(line);
    }

  private:
    std::shared_ptr<const std::string> text_;
};

}  // namespace

HistoryLog::HistoryLog(const SampleHistory& history, std::function<std::string()> modulePath,
                       std::function<LogColumns()> columns)
    : history_(history), modulePath_(std::move(modulePath)), columns_(std::move(columns)) {}

std::string HistoryLog::title() const {
    const std::string path = modulePath_();
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? "Watch history" : "Watch history of " + name;
}

LogNews HistoryLog::takeNews() {
    LogNews news;
    news.rowsBefore = rowCount();
    const std::int32_t position = history_.position();
    const bool wrapped = history_.wrapped();
    // Once wrapped, the oldest record sits at `position`; before that, it sits at slot 0.
    const std::int64_t oldest =
        history_.records()[static_cast<std::size_t>(wrapped ? position : 0)].time;
    // Nothing has changed since the last look: no rebuild and no news beyond the row count.
    if (built_ && position == position_ && wrapped == wrapped_ && oldest == oldestTime_) {
        return news;
    }
    constexpr std::int32_t kRing = SampleHistory::kCapacity;
    // A new watch empties the ring: it starts again at slot 0 with other records.
    const bool restarted =
        !built_ || (!wrapped && (wrapped_ || position < position_ || oldest != oldestTime_));
    if (restarted) {
        news.restarted = true;
    } else if (wrapped) {
        const std::int32_t added =
            wrapped_ ? (position - position_ + kRing) % kRing : kRing - position_ + position;
        // What no longer fits in the ring has left its oldest end.
        news.dropped = static_cast<std::size_t>(
            std::max(0, static_cast<std::int32_t>(news.rowsBefore) + added - kRing));
        news.rowsBefore -= news.dropped;
    }
    position_ = position;
    wrapped_ = wrapped;
    oldestTime_ = oldest;
    built_ = true;
    rebuild();
    return news;
}

void HistoryLog::rebuild() {
    auto text = std::make_shared<std::string>(logHead(modulePath_(), columns_()));
    const auto records = history_.records();
    const std::int32_t count = wrapped_ ? SampleHistory::kCapacity : position_;
    // A wrapped ring holds every slot, read from `position` onwards; otherwise slots 0 up to
    // `position`.
    const std::int32_t first = wrapped_ ? position_ : 0;
    char line[kLogLineMax];
    for (std::int32_t row = 0; row < count; ++row) {
        const auto slot = static_cast<std::size_t>((first + row) % SampleHistory::kCapacity);
        // Rows are numbered from 1, oldest first.
        text->append(line, formatLogLine(records[slot], row + 1, line));
    }
    LogParser parser;
    LogChunk chunk;
    parser.feed(*text, chunk);
    parser.finish(chunk);
    table_.reset();
    // If the text yields no head, the table stays empty.
    if (parser.head() != nullptr) {
        table_.emplace(*parser.head(), std::make_shared<MemoryLogText>(text));
        table_->append(chunk);
    }
    text_ = std::move(text);
    tableChanged();
}

std::string HistoryLog::bytesAt(std::uint64_t offset, std::uint64_t length) const {
    if (!text_ || offset >= text_->size()) {
        return {};
    }
    return text_->substr(offset, length);
}

}  // namespace tarnel::viewer
