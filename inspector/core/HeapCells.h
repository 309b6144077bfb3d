// The texts of the heap lists: the heap-identifier lines and the rows of one heap's entries, and
// the limit on the entries listed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AddressSpace.h"
#include "platform/SpinText.h"

namespace tarnel {

enum HeapEntryColumn : int {
    kHeapEntryNo,
    kHeapEntryAddress,
    kHeapEntrySize,
    kHeapEntryFixed,
    kHeapEntryFree,
    kHeapEntryMoveable,
    kHeapEntryLock,
    kHeapEntryColumnCount
};

using HeapEntryRow = std::array<std::string, kHeapEntryColumnCount>;

// The row numbered `number` (from 1, in walk order). A block is fixed in place; nothing locks it.
HeapEntryRow heapEntryRow(std::size_t number, const HeapBlock& block);

// The one row listed for a heap of the inspector's own process, which is not walked.
HeapEntryRow notAvailableHeapRow();

// One line per heap identifier, in ascending order of the values: texts of different widths
// would not sort by value as text.
std::vector<std::string> heapIdLines(std::span<const std::uint64_t> heapIds);

// The heap-entry limit that the up-down and its edit settle on.
inline constexpr int kEntryLimitMin = 0;
inline constexpr int kEntryLimitMax = 30000;
inline constexpr int kEntryLimitStart = 1000;

// The limit when the edit holds `text` and the up-down stood at `position` (settleSpinText).
inline int settleEntryLimit(std::string_view text, int position) {
    return settleSpinText(text, position, kEntryLimitMin, kEntryLimitMax);
}

}  // namespace tarnel
