/*
 * Orders the process list's cells and reads identifiers back from them. compareProcessCells
 * compares "Name" cells without regard to case: it streams both texts through LoweredBytes and
 * compares the byte values. Other columns compare the leading number of each text once the
 * thousands separators are removed. A descending sort swaps the operands. pidFromText turns a
 * "PID" cell back into a number. No step allocates.
 */
#include "app/processlist/ProcessSort.h"

#include <array>
#include <charconv>
#include <cwctype>
#include <utility>

#include "app/processlist/ProcessRows.h"

namespace tarnel {
namespace {

bool isSpace(char c) {
    // '\t' through '\r' are tab, newline, vertical tab, form feed and carriage return. Together
    // with the space, this is the C locale's isspace set, whatever the current locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The bytes of a UTF-8 text with every character lowered, one at a time and without allocating.
// A byte that starts no valid sequence passes unchanged.
class LoweredBytes {
  public:
    explicit LoweredBytes(std::string_view text) : text_(text) {}

    // The next byte, or -1 after the last.
    int next() {
        // The buffer is empty once pos_ reaches len_. refill then loads the bytes of the next
        // character.
        if (pos_ == len_ && !refill()) {
            return -1;
        }
        // Bytes come out as 0 to 255, so the -1 at the end sorts below every byte. A text that
        // begins another sorts first: "ab" before "abc".
        return bytes_[pos_++];
    }

  private:
    bool refill() {
        pos_ = 0;
        len_ = 0;
        if (text_.empty()) {
            return false;
        }
        const auto [cp, used] = decode();
        // An invalid byte passes on as it is, and decoding starts again at the very next byte.
        if (used == 0) {
            bytes_[len_++] = static_cast<unsigned char>(text_.front());
            text_.remove_prefix(1);
            return true;
        }
        text_.remove_prefix(used);
        // The lowering follows the C library's LC_CTYPE through towlower. bytes_ holds four bytes,
        // the most that encode writes for one code point.
        encode(static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(cp))));
        return true;
    }

    // The code point at the front and its length in bytes; length 0 when the bytes are invalid.
    std::pair<char32_t, std::size_t> decode() const {
        const auto lead = static_cast<unsigned char>(text_.front());
        std::size_t n = 0;
        char32_t cp = 0;
        char32_t least = 0;
        // The lead byte gives the sequence length, its payload bits and the smallest code point
        // that length may encode.
        if (lead < 0x80) {
            return {lead, 1};
        } else if ((lead & 0xE0) == 0xC0) {
            n = 2;
            cp = lead & 0x1Fu;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            n = 3;
            cp = lead & 0x0Fu;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            n = 4;
            cp = lead & 0x07u;
            least = 0x10000;
        } else {
            return {0, 0};
        }
        // A sequence cut short by the end of the text is invalid.
        if (text_.size() < n) {
            return {0, 0};
        }
        for (std::size_t i = 1; i < n; ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            if ((c & 0xC0) != 0x80) {
                return {0, 0};
            }
            // "é" is C3 A9: 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9, so the result is {0xE9,
            // 2}.
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Rejects overlong forms (C0 80 gives 0, below 0x80), values past U+10FFFF and surrogate
        // halves.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return {0, 0};
        }
        return {cp, n};
    }

    // The inverse of decode: 0xE9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    void encode(char32_t cp) {
        const auto byte = [](char32_t v) { return static_cast<unsigned char>(v); };
        if (cp < 0x80) {
            bytes_[len_++] = byte(cp);
        } else if (cp < 0x800) {
            bytes_[len_++] = byte(0xC0 | (cp >> 6));
            bytes_[len_++] = byte(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes_[len_++] = byte(0xE0 | (cp >> 12));
            bytes_[len_++] = byte(0x80 | ((cp >> 6) & 0x3F));
            bytes_[len_++] = byte(0x80 | (cp & 0x3F));
        } else {
            bytes_[len_++] = byte(0xF0 | (cp >> 18));
            bytes_[len_++] = byte(0x80 | ((cp >> 12) & 0x3F));
            bytes_[len_++] = byte(0x80 | ((cp >> 6) & 0x3F));
            bytes_[len_++] = byte(0x80 | (cp & 0x3F));
        }
    }

    std::string_view text_;
    std::array<unsigned char, 4> bytes_{};
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// Lowering first puts "alpha" before "Zeta" ('a' 97 < 'z' 122). Compared as they stand, 'Z' (90)
// would put "Zeta" first.
int compareLowered(std::string_view a, std::string_view b) {
    LoweredBytes x(a);
    LoweredBytes y(b);
    for (;;) {
        const int p = x.next();
        const int q = y.next();
        if (p != q) {
            return p < q ? -1 : 1;
        }
        if (p < 0) {
            return 0;
        }
    }
}

// The leading number of the text once its "," are removed; 0 when there is none. Only digits
// start a number (no "inf" or "nan"), so that the values always have an order.
double leadingNumber(std::string_view text) {
    // Text past 64 kept characters is dropped. "1,234,567" becomes "1234567".
    std::array<char, 64> plain;  // a cell holds at most 26 characters
    std::size_t n = 0;
    for (const char c : text) {
        if (c != ',' && n < plain.size()) {
            plain[n++] = c;
        }
    }
    std::string_view number = skipSpace(std::string_view(plain.data(), n));
    const bool negative = number.starts_with('-');
    if (negative || number.starts_with('+')) {
        number.remove_prefix(1);
    }
    // ".5" counts as a number. "-", "inf" and "nan" do not, and they read as 0.
    const bool digitFirst =
        !number.empty() &&
        (isDigit(number.front()) || (number.size() > 1 && number[0] == '.' && isDigit(number[1])));
    double value = 0;
    if (digitFirst) {
        // The result of from_chars is not checked, so a failed parse leaves 0. Parsing stops at
        // the first character that cannot continue the number, so "12 K" gives 12. The sign was
        // taken off above because from_chars does not accept '+'.
        std::from_chars(number.data(), number.data() + number.size(), value);
    }
    return negative ? -value : value;
}

}  // namespace

int compareProcessCells(int column, bool ascending, std::string_view a, std::string_view b) {
    if (!ascending) {
        // Swapping the operands turns the order around, and equal cells still compare as 0, so
        // stable_sort keeps them in place.
        std::swap(a, b);
    }
    if (column == kColumnName) {
        return compareLowered(a, b);
    }
    const double x = leadingNumber(a);
    const double y = leadingNumber(b);
    // Gives -1, 0 or 1 without subtracting the values. "1,200" against "980" gives 1.
    return (x > y) - (x < y);
}

std::uint32_t pidFromText(std::string_view text) {
    text = skipSpace(text);
    std::uint32_t pid = 0;
    // Reading stops at the first non-digit. A sign, no digits or a value above the uint32 range,
    // such as "4294967296", leaves pid at 0.
    std::from_chars(text.data(), text.data() + text.size(), pid);
    return pid;
}

}  // namespace tarnel
