/*
 * Turns one MapRegion into its seven cell texts. State and protection are named in words,
 * addresses and sizes are written by hexText, and an image region carries its module's shown name.
 * A closing row fills only No., Address and Protect ("Not Permit").
 */
#include "inspector/core/MapCells.h"

#include <string_view>

#include "inspector/core/HexText.h"
#include "platform/ShownText.h"

namespace tarnel {

namespace {

std::string_view stateText(RegionState state) {
    switch (state) {
        case RegionState::Commit:
            return "Commit";
        case RegionState::Reserve:
            return "Reserve";
        case RegionState::Free:
            return "Free";
    }
    // A value outside the enumerators falls through to an empty cell.
    return {};
}

std::string_view protectText(RegionProtect protect) {
    switch (protect) {
        // No protection gives an empty Protect cell.
        case RegionProtect::None:
            break;
        case RegionProtect::ReadOnly:
            return "Read Only";
        case RegionProtect::ReadWrite:
            return "Read & Write";
        case RegionProtect::WriteCopy:
            return "Write Copy";
        case RegionProtect::Execute:
            return "Execute";
        case RegionProtect::ExecuteRead:
            return "Execute & Read";
        case RegionProtect::ExecuteReadWrite:
            return "Execute & Read & Write";
        case RegionProtect::ExecuteWriteCopy:
            return "Execute & Write Copy";
    }
    return {};
}

std::string typeText(const MapRegion& row, std::span<const Module> modules) {
    switch (row.type) {
        case RegionType::None:
            break;
        case RegionType::Private:
            return "Private";
        case RegionType::Mapped:
            return "Map";
        case RegionType::Image:
            // The index is checked against the span given. A negative index, or records other than
            // those the row was made with, reads "Image" instead of indexing out of range.
            if (row.module >= 0 && static_cast<std::size_t>(row.module) < modules.size()) {
                return shownText(modules[static_cast<std::size_t>(row.module)].name);
            }
            return "Image";
    }
    return {};
}

}  // namespace

std::string mapCell(const MapRegion& row, int column, std::span<const Module> modules) {
    switch (column) {
        case kMapNo:
            return std::to_string(row.number);
        case kMapAddress:
            return hexText(row.address);
        case kMapProtect:
            // Protect is decided before the closing check because the closing row shows "Not
            // Permit" there.
            return std::string(row.closing ? kNotPermitText : protectText(row.protect));
        default:
            break;
    }
    // For the closing row, Size, State, Type and Heap stay empty.
    if (row.closing) {
        return {};
    }
    switch (column) {
        case kMapSize:
            return hexText(row.size);
        case kMapState:
            return std::string(stateText(row.state));
        case kMapType:
            return typeText(row, modules);
        case kMapHeap:
            // The heap number counts from 1, and 0 means none: heap 2 reads "ID2".
            return row.heap == 0 ? std::string() : "ID" + std::to_string(row.heap);
        default:
            return {};
    }
}

MapRow mapRow(const MapRegion& row, std::span<const Module> modules) {
    MapRow cells;
    for (int c = 0; c < kMapColumnCount; ++c) {
        cells[static_cast<std::size_t>(c)] = mapCell(row, c, modules);
    }
    return cells;
}

}  // namespace tarnel
