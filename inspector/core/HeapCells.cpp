#include "inspector/core/HeapCells.h"

#include <algorithm>
#include <cstdint>

#include "inspector/core/HexText.h"

namespace tarnel {

namespace {

std::string mark(std::uint32_t flags, std::uint32_t flag) {
    return (flags & flag) != 0 ? "*" : "";
}

}  // namespace

HeapEntryRow heapEntryRow(std::size_t number, const HEAPENTRY32& entry) {
    return {std::to_string(number),           hexText(entry.dwAddress),
            hexText(entry.dwBlockSize),       mark(entry.dwFlags, LF32_FIXED),
            mark(entry.dwFlags, LF32_FREE),   mark(entry.dwFlags, LF32_MOVEABLE),
            std::to_string(entry.dwLockCount)};
}

HeapEntryRow notAvailableHeapRow() {
    return {"0", "Not Available.", "", "", "", "", ""};
}

std::vector<std::string> heapIdLines(std::span<const HEAPLIST32> heapLists) {
    std::vector<std::uint64_t> ids;
    ids.reserve(heapLists.size());
    for (const HEAPLIST32& heap : heapLists) {
        ids.push_back(heap.th32HeapID);
    }
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> lines;
    lines.reserve(ids.size());
    for (std::uint64_t id : ids) {
        lines.push_back(hexText(id));
    }
    return lines;
}

}  // namespace tarnel
