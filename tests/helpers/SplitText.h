// Cutting a test's text into its pieces.
#pragma once

#include <string>
#include <vector>

namespace tarnel::test {

// The pieces between the separators, empty ones included: "a,,b" gives "a", "", "b".
inline std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + separator.size()) {
        pieces.push_back(text.substr(start, end - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace tarnel::test
