// The watch log's reader: whatever the bytes and however they are cut into pieces, it refuses the
// file with a place, or keeps rows whose time never goes back, the same rows for every cut.
#include <string>
#include <string_view>

#include "engine/watchlog/LogParser.h"
#include "engine/watchlog/LogTable.h"
#include "fuzz/FuzzCheck.h"

using tarnel::fuzz::require;
using namespace tarnel;

namespace {

// Each reading has its own parser and its own chunk, so the whole reading and the cut-up reading
// share no state.
struct Read {
    LogParser parser;
    LogChunk rows;
};

// The text fed in pieces of the given length (the whole text at once for 0).
void readIn(std::string_view text, std::size_t piece, Read& read) {
    while (!text.empty()) {
        // A piece is the given length or whatever remains: 10 bytes in pieces of 4 are fed as 4, 4
        // and 2.
        const std::size_t n = piece == 0 ? text.size() : std::min(piece, text.size());
        read.parser.feed(text.substr(0, n), read.rows);
        text.remove_prefix(n);
    }
    // finish runs after the last piece, and also for an empty text, where feed is never called.
    read.parser.finish(read.rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    Read whole;
    readIn(text, 0, whole);
    Read pieces;
    // The piece length is 1 to 7 and comes from the size: a 10-byte input is fed in pieces of 4.
    readIn(text, 1 + size % 7, pieces);

    // The check runs both ways: every refused file has no head, and every file without a head is
    // refused.
    require(whole.parser.refused() == (whole.parser.head() == nullptr),
            "a file is refused exactly when it has no head");
    require(!whole.parser.refused() || whole.parser.problem()->line >= 1,
            "a refusal names its line");
    // The check compares every array of the chunk, not only the number of rows.
    require(whole.rows.rows() == pieces.rows.rows() && whole.rows.cells == pieces.rows.cells &&
                whole.rows.axisMs == pieces.rows.axisMs &&
                whole.rows.offsets == pieces.rows.offsets &&
                whole.rows.breakBefore == pieces.rows.breakBefore,
            "the rows do not depend on how the file came in pieces");
    require(static_cast<std::int64_t>(whole.rows.rows()) == whole.parser.rowsRead(),
            "every row read is handed over");
    if (whole.parser.head() == nullptr) {
        return 0;
    }
    const LogHead& head = *whole.parser.head();
    require(head.columns.size() >= 2, "a head has No. and Date/Time");
    LogTable table(head, nullptr);
    table.append(whole.rows);
    require(table.rows() == static_cast<std::int64_t>(whole.rows.rows()), "the table keeps all");
    for (std::int64_t r = 0; r < table.rows(); ++r) {
        // Each row's time must be at or after the time of the row before it in the table.
        require(r == 0 || table.axisMs(r) >= table.axisMs(r - 1), "time never goes back");
        // offsets is read by row index, and each row must start at a byte offset inside the input.
        require(whole.rows.offsets[static_cast<std::size_t>(r)] < size,
                "a row starts inside the file");
        for (std::size_t c = 0; c < head.columns.size(); ++c) {
            // The comparison uses ==, so a value must come back exactly as it went in, with no
            // rounding allowed.
            require(table.scaled(r, c) == whole.rows.cell(static_cast<std::size_t>(r), c),
                    "a packed cell reads back as it was");
        }
    }
    for (std::size_t c = 0; c < head.columns.size(); ++c) {
        // The extent covers every row of column c, so it is empty exactly when the table has no
        // rows.
        const MinMax all = table.extent(c, 0, table.rows());
        require(all.empty == (table.rows() == 0), "rows have an extent");
    }
    return 0;
}
