#include "inspector/core/MapSelection.h"

#include "inspector/core/HexText.h"

namespace tarnel {

MapSelection selectMapRow(const MapRow& row) {
    const std::string& protect = row[kMapProtect];
    if (protect.empty() || protect == kNotPermitText) {
        return {};
    }
    const auto address = readHexText(row[kMapAddress]);
    const auto size = readHexText(row[kMapSize]);
    if (!address || !size) {
        return {};
    }
    return {true, !row[kMapHeap].empty(), *address, *size};
}

}  // namespace tarnel
