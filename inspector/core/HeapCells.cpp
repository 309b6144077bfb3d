/*
 * Builds the heap lists' texts from walked blocks and heap identifiers; addresses, sizes and
 * identifiers go through hexText, so readHexText can read them back.
 */
#include "inspector/core/HeapCells.h"

#include <algorithm>

#include "inspector/core/HexText.h"

namespace tarnel {

// A used block marks Fixed and a free one marks Free; Moveable stays empty and Lock reads "0".
HeapEntryRow heapEntryRow(std::size_t number, const HeapBlock& block) {
    return {std::to_string(number),
            hexText(block.address),
            hexText(block.size),
            block.free ? "" : "*",
            block.free ? "*" : "",
            "",
            "0"};
}

HeapEntryRow notAvailableHeapRow() {
    return {"0", "Not Available.", "", "", "", "", ""};
}

std::vector<std::string> heapIdLines(std::span<const std::uint64_t> heapIds) {
    // The sort works on a copy, so the caller's span keeps its order, and equal identifiers stay
    // as repeated lines.
    std::vector<std::uint64_t> ids(heapIds.begin(), heapIds.end());
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> lines;
    lines.reserve(ids.size());
    for (std::uint64_t id : ids) {
        lines.push_back(hexText(id));
    }
    return lines;
}

}  // namespace tarnel
