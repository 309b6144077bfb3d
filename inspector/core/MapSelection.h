// What selecting a row of the region map shows.
#pragma once

#include <cstdint>

#include "inspector/core/MapCells.h"

namespace tarnel {

struct MapSelection {
    // False for a free or reserved region and for the closing row: no dump is shown and the
    // heap-entry list keeps what it showed.
    bool showDump = false;
    // The region holds a heap: list the entries of the heap whose identifier is `address`.
    bool listHeapEntries = false;
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};

// Reads the row's Address, Size, Protect and Heap cells.
MapSelection selectMapRow(const MapRow& row);

}  // namespace tarnel
