// Copying text into a caller's fixed buffer the way the platform calls do: cut to fit, always
// zero-terminated, the count of characters copied returned.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarnel {

inline std::uint32_t copyTruncated(std::string_view text, char* out, std::uint32_t size) {
    if (out == nullptr || size == 0) {
        return 0;
    }
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

inline std::string_view baseNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace tarnel
