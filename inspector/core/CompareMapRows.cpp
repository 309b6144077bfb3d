#include "inspector/core/CompareMapRows.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

#include "inspector/core/HexText.h"
#include "inspector/core/MapCells.h"

namespace tarnel {

namespace {

template <typename T>
int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The run-time library's conversion: leading white space skipped, the longest valid prefix
// taken, 0 when there is none.
double numberOf(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != ',') {
            digits.push_back(c);
        }
    }
    return std::strtod(digits.c_str(), nullptr);
}

// A byte that is no character of the locale's encoding is kept as it is.
std::string lowerCopy(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    std::mbstate_t in{};
    std::size_t i = 0;
    while (i < text.size()) {
        wchar_t wide = 0;
        std::size_t used = std::mbrtowc(&wide, text.data() + i, text.size() - i, &in);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            lower.push_back(text[i]);
            in = std::mbstate_t{};
            ++i;
            continue;
        }
        used = used == 0 ? 1 : used;  // an embedded NUL
        char bytes[MB_LEN_MAX];
        std::mbstate_t out{};
        const auto folded = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(wide)));
        const std::size_t made = std::wcrtomb(bytes, folded, &out);
        if (made == static_cast<std::size_t>(-1)) {
            lower.append(text.data() + i, used);
        } else {
            lower.append(bytes, made);
        }
        i += used;
    }
    return lower;
}

}  // namespace

MapSortKey mapSortKey(std::string_view text, int column) {
    switch (column) {
        case kMapNo:
            return numberOf(text);
        case kMapAddress:
        case kMapSize:
            // An empty cell (the closing row's size) holds no value and stands first.
            return readHexText(text);
        default:
            return lowerCopy(text);
    }
}

// Texts compare as unsigned bytes, as std::string's own order does.
int compareMapSortKeys(const MapSortKey& a, const MapSortKey& b, bool ascending) {
    const int c = order(a, b);
    return ascending ? c : -c;
}

int CompareMapRows(std::string_view a, std::string_view b, int column, bool ascending) {
    return compareMapSortKeys(mapSortKey(a, column), mapSortKey(b, column), ascending);
}

}  // namespace tarnel
