// Handing a registry value to a caller the way RegQueryValueExA does, for every platform.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/Records.h"

namespace tarnel {

// *cb: the buffer's size in, the value's size out. Without data only the size and type are
// given; a buffer too small gets ERROR_MORE_DATA and nothing copied.
inline LONG deliverRegistryValue(const void* value, std::uint32_t size, std::uint32_t valueType,
                                 std::uint32_t* type, std::uint8_t* data, std::uint32_t* cb) {
    if (cb == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (type != nullptr) {
        *type = valueType;
    }
    const std::uint32_t room = *cb;
    *cb = size;
    if (data == nullptr) {
        return ERROR_SUCCESS;
    }
    if (room < size) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value, size);
    return ERROR_SUCCESS;
}

}  // namespace tarnel
