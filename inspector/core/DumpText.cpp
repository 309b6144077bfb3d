/*
 * Turns a block of bytes into hex-dump text with one line per 16 bytes: an address label of a
 * fixed number of hexadecimal digits, sixteen two-digit cells with "- " after the eighth, and then
 * the printable characters. dumpLabelDigits takes the label width from the first and last line
 * addresses. dumpHeaderText and FormatDumpText must be given the same width so the header's
 * columns line up with the lines. FormatDumpText sizes the string once and writes each line in
 * place through putLine, adding the clip marker after the last line. dumpCellHeight picks a cell
 * height from the name of the character locale.
 */
#include "inspector/core/DumpText.h"

#include <algorithm>
#include <string_view>

#include "inspector/core/HexText.h"

namespace tarnel {

namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::string_view kClipMarker = "... < 64kB";
// A line after its label: 16 "XX " cells, "- " after the eighth, two spaces, 16 characters and
// the line end.
constexpr std::size_t kLineAfterLabel = 16 * 3 + 2 + 2 + 16 + 2;
// "0x" and ": " around the label's digits.
constexpr std::size_t kLabelFrame = 4;

char shown(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

char* putLine(const std::uint8_t* bytes, std::size_t n, std::uint64_t lineAddress, int digits,
              char* p) {
    *p++ = '0';
    *p++ = 'x';
    p = putHexDigits(lineAddress, digits, p);
    *p++ = ':';
    *p++ = ' ';
    for (std::size_t i = 0; i < kBytesPerLine; ++i) {
        if (i == 8) {
            *p++ = '-';
            *p++ = ' ';
        }
        // Past the last byte of a short line the cells are filled with blanks, so every line has
        // the same length, which the single resize in FormatDumpText depends on.
        if (i < n) {
            putHexDigits(bytes[i], 2, p);
        } else {
            p[0] = ' ';
            p[1] = ' ';
        }
        // Both branches have already filled p[0] and p[1]; the separating space and the step of 3
        // are shared by both.
        p[2] = ' ';
        p += 3;
    }
    *p++ = ' ';
    *p++ = ' ';
    for (std::size_t i = 0; i < kBytesPerLine; ++i) {
        *p++ = i < n ? shown(bytes[i]) : ' ';
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

}  // namespace

int dumpLabelDigits(std::uint64_t address, std::size_t count) {
    // The count is rounded up to whole lines: 33 bytes give 3 lines, and 0 bytes give 0 lines,
    // which leaves last equal to address.
    const std::size_t lines = (count + kBytesPerLine - 1) / kBytesPerLine;
    // Labels rise line by line, unless they wrap past the top of the 64-bit space; either way the
    // first or the last is the widest.
    const std::uint64_t last = address + (lines > 0 ? lines - 1 : 0) * kBytesPerLine;
    return std::max(hexDigits(address), hexDigits(last));
}

std::string dumpHeaderText(int digits) {
    std::string header = "Dump";
    header.append(static_cast<std::size_t>(digits), ' ');
    // "Dump" plus one space per digit is as wide as "0x", the digits and ": ", and the three
    // spaces before +8 and before the characters match the "- " gap and the two spaces of each
    // line.
    header += "+0 +1 +2 +3 +4 +5 +6 +7   +8 +9 +A +B +C +D +E +F   0123456789ABCDEF";
    return header;
}

void FormatDumpText(const std::uint8_t* bytes, std::size_t count, std::uint64_t address,
                    bool clipped, std::string& text) {
    const int digits = dumpLabelDigits(address, count);
    const std::size_t lines = (count + kBytesPerLine - 1) / kBytesPerLine;
    // Every line has the same length: with 8 digits it is 4 + 8 + 70, which is 82 bytes.
    const std::size_t lineLength = kLabelFrame + static_cast<std::size_t>(digits) + kLineAfterLabel;
    // The string is sized exactly to fit, so putLine writes every byte in place and no line end
    // follows the clip marker.
    text.resize(lines * lineLength + (clipped ? kClipMarker.size() : 0));
    char* p = text.data();
    // Each call takes 16 bytes except the last, which takes what remains: 20 bytes make a line of
    // 16 and a line of 4.
    for (std::size_t offset = 0; offset < count; offset += kBytesPerLine) {
        p = putLine(bytes + offset, std::min(kBytesPerLine, count - offset), address + offset,
                    digits, p);
    }
    if (clipped) {
        std::copy(kClipMarker.begin(), kClipMarker.end(), p);
    }
}

int dumpCellHeight(std::string_view characterLocale) {
    // language[_territory][.codeset][@modifier]
    const bool japanese =
        characterLocale.substr(0, 2) == "ja" &&
        (characterLocale.size() == 2 || characterLocale.find_first_of("_.@") == 2);
    return japanese ? 13 : 15;
}

}  // namespace tarnel
