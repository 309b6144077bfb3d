/*
 * Reads a watch log file in 1 MiB pieces through a LogParser, either on the caller's thread
 * (readLogFile) or on a LogLoader's own thread. Both go through readPieces, which opens the file,
 * reports progress, feeds each piece to the parser and passes on the head once and each chunk of
 * rows through callbacks. At the end it finishes the parser and records a refusal or notes in the
 * outcome. readLogFile appends chunks straight into its table. LogLoader's thread queues head,
 * chunks, progress and outcome under mutex_, and poll moves them into the caller's table on the
 * caller's thread. FileLogText reopens the file to read a row's line back by its offset.
 */
#include "engine/watchlog/LogReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/ShownText.h"

namespace tarnel {

namespace {

// One read's size; readPieces allocates the buffer once per call and reuses it for every read.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Owns one descriptor: closed in the destructor, with copying deleted so it is closed only once.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool open() const { return fd_ >= 0; }
    int error() const { return error_; }
    // Gives 0 when fstat fails or the file is not a regular file, so the progress total is then 0.
    std::uint64_t size() const {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)
                   ? static_cast<std::uint64_t>(info.st_size)
                   : 0;
    }
    // Bytes read into buffer, 0 at the end, -1 on a failure (error() says which).
    ssize_t read(char* buffer, std::size_t size) {
        // A read interrupted by a signal (EINTR) is retried; any other failure returns -1 and
        // keeps errno in error_.
        while (true) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0 || errno != EINTR) {
                error_ = n < 0 ? errno : 0;
                return n;
            }
        }
    }
    // pread leaves the file position alone, so this can be const; unlike read it does not record
    // the error.
    ssize_t readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
        while (true) {
            const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
            if (n >= 0 || errno != EINTR) {
                return n;
            }
        }
    }

  private:
    int fd_;
    int error_;
};

std::string quoted(const std::string& path) {
    std::string text = "\"";
    text += shownText(path);
    text += '"';
    return text;
}

std::string cannotRead(const std::string& path, int error) {
    return "Cannot read " + quoted(path) + ": " + std::generic_category().message(error);
}

// What the parser found, once the file ended or reading stopped.
void describeEnd(const LogParser& parser, LogLoadOutcome& outcome) {
    // A refusal replaces the notes: nothing else is reported.
    if (parser.refused()) {
        outcome.refusal = logProblemText(*parser.problem());
        return;
    }
    if (parser.problem()) {
        outcome.notes.push_back(logProblemText(*parser.problem()));
    }
    if (const auto line = parser.cutShortLine()) {
        outcome.notes.push_back("line " + std::to_string(*line) +
                                ": the last row is cut short and left out");
    }
}

// Reads the file piece by piece into the parser; each piece's rows go to rows(), the head,
// once read, to head(). Returns false, with the refusal set, when the file cannot be read.
template <typename Head, typename Rows, typename Progress>
bool readPieces(const std::string& path, const std::atomic<bool>* cancelled, LogParser& parser,
                LogLoadOutcome& outcome, Head head, Rows rows, Progress progress) {
    ReadOnlyFile file(path);
    if (!file.open()) {
        outcome.refusal = cannotRead(path, file.error());
        return false;
    }
    // The total is taken once, when the file is opened; reading goes on to the real end even if
    // the file grows.
    const std::uint64_t total = file.size();
    progress(std::uint64_t{0}, total);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    std::uint64_t done = 0;
    bool headGiven = false;
    LogChunk chunk;
    // The loop stops as soon as the parser no longer wants input, for example after it refused the
    // head.
    while (parser.reading()) {
        // Cancel is checked before each read and returns true without finish(), so no cut-short
        // row or notes are reported and no refusal is set.
        if (cancelled != nullptr && *cancelled) {
            return true;
        }
        const ssize_t n = file.read(buffer.get(), kPiece);
        if (n < 0) {
            outcome.refusal = cannotRead(path, file.error());
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::uint64_t>(n);
        parser.feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)), chunk);
        // The head is handed over before the same piece's rows, so readLogFile's table exists when
        // its rows callback dereferences it.
        if (!headGiven && parser.head() != nullptr) {
            headGiven = true;
            head(*parser.head());
        }
        if (chunk.rows() > 0) {
            rows(chunk);
        }
        progress(done, total);
    }
    // finish() may add a last row to chunk, so rows are passed on once more after it.
    parser.finish(chunk);
    if (!headGiven && parser.head() != nullptr && !parser.refused()) {
        head(*parser.head());
    }
    if (chunk.rows() > 0) {
        rows(chunk);
    }
    describeEnd(parser, outcome);
    return !parser.refused();
}

}  // namespace

// Reads 4096 bytes at a time from offset + the length gathered so far, until a newline or the end.
// Example: a 5000-byte line takes a read at offset, then one at offset + 4096.
std::optional<std::string> FileLogText::lineAt(std::uint64_t offset) const {
    ReadOnlyFile file(path_);
    if (!file.open()) {
        return std::nullopt;
    }
    std::string line;
    char buffer[4096];
    while (true) {
        const ssize_t n = file.readAt(buffer, sizeof buffer, offset + line.size());
        // End of file or a read error ends the line with what was gathered, possibly empty.
        if (n <= 0) {
            break;
        }
        const std::string_view piece(buffer, static_cast<std::size_t>(n));
        const std::size_t end = piece.find('\n');
        line.append(piece.substr(0, end));
        if (end != std::string_view::npos) {
            break;
        }
    }
    // Drops the CR of a CRLF line end.
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

LogReadResult readLogFile(const std::string& path) {
    LogReadResult result;
    LogParser parser;
    const auto text = std::make_shared<FileLogText>(path);
    readPieces(
        path, nullptr, parser, result.outcome,
        [&](const LogHead& head) { result.table.emplace(head, text); },
        [&](LogChunk& chunk) {
            // The chunk is cleared after appending so the parser refills it from empty.
            result.table->append(chunk);
            chunk.clear();
        },
        [](std::uint64_t, std::uint64_t) {});
    // A refusal drops the table, even if rows were appended before a read failed.
    if (result.outcome.refusal) {
        result.table.reset();
    }
    return result;
}

LogLoader::LogLoader(std::string path, std::function<void()> wake)
    : path_(std::move(path)), wake_(std::move(wake)), thread_([this] { run(); }) {}

LogLoader::~LogLoader() {
    // Cancel first so join returns soon; the thread must end before the members it uses are
    // destroyed.
    cancel();
    thread_.join();
}

void LogLoader::run() {
    LogParser parser;
    LogLoadOutcome outcome;
    auto woken = [this] {
        if (wake_) {
            wake_();
        }
    };
    readPieces(
        path_, &cancelled_, parser, outcome,
        [&](const LogHead& head) {
            std::lock_guard lock(mutex_);
            head_ = head;
        },
        [&](LogChunk& chunk) {
            {
                std::lock_guard lock(mutex_);
                chunks_.push_back(std::move(chunk));
            }
            // The moved-from chunk is replaced by a fresh one before the parser writes into it
            // again.
            chunk = LogChunk{};
            // wake runs outside the lock.
            woken();
        },
        [&](std::uint64_t done, std::uint64_t total) {
            std::lock_guard lock(mutex_);
            progress_.bytesRead = done;
            progress_.bytesTotal = total;
        });
    {
        // Status and outcome are set under one lock, so a poll that sees a finished status also
        // sees the final outcome. A refusal outranks a cancel.
        std::lock_guard lock(mutex_);
        sharedOutcome_ = std::move(outcome);
        progress_.status = sharedOutcome_.refusal ? LogLoadStatus::Refused
                           : cancelled_           ? LogLoadStatus::Cancelled
                                                  : LogLoadStatus::Done;
    }
    woken();
}

LogLoadProgress LogLoader::poll(std::optional<LogTable>& table) {
    std::vector<LogChunk> chunks;
    LogLoadProgress progress;
    {
        std::lock_guard lock(mutex_);
        // The head is taken once: the first poll that finds it replaces whatever table held.
        if (head_ && !headTaken_) {
            headTaken_ = true;
            table.emplace(*head_, std::make_shared<FileLogText>(path_));
        }
        // Chunks are swapped out under the lock and appended after it is released, so the reading
        // thread waits only for the swap.
        chunks.swap(chunks_);
        progress = progress_;
        if (progress.status != LogLoadStatus::Reading) {
            outcome_ = sharedOutcome_;
        }
    }
    if (table) {
        for (const LogChunk& chunk : chunks) {
            table->append(chunk);
        }
    }
    // Refused: the table built from earlier polls is dropped.
    if (progress.status == LogLoadStatus::Refused) {
        table.reset();
    }
    return progress;
}

}  // namespace tarnel
