// The file name at the end of a path.
#pragma once

#include <string_view>

namespace tarnel {

inline std::string_view baseNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace tarnel
