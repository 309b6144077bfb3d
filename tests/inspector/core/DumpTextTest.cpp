/*
 * Checks the lines FormatDumpText makes: an address label, sixteen byte pairs split by a dash
 * after the eighth, a two-space gap and sixteen characters. A short last line is padded to full
 * width, and a clip marker may follow the last line. Labels widen with the highest address, so
 * every line matches the header from dumpHeaderText.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inspector/core/DumpText.h"

namespace tarnel {
namespace {

std::string dump(std::string_view bytes, std::uint64_t address, bool clipped = false) {
    // Starting from longer text shows that FormatDumpText replaces its output instead of appending
    // to it.
    std::string text = "an earlier, longer dump that must not show through";
    FormatDumpText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), address,
                   clipped, text);
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

TEST(DumpText, SixteenBytesMakeOneLine) {
    EXPECT_EQ(dump("ABCDEFGHIJKLMNOP", 0x00401000),
              "0x00401000: 41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP"
              "\r\n");
}

TEST(DumpText, ShortLastLineKeepsItsColumns) {
    const auto lines = linesOf(dump("ABCDEFGHIJKLMNOPQRST", 0x00401000));
    ASSERT_EQ(lines.size(), 2u);
    // The four missing pairs of the first half leave 12 spaces and the empty second half leaves
    // 24; the four characters are padded to 16.
    EXPECT_EQ(lines[1],
              "0x00401010: 51 52 53 54 " + spaces(12) + "- " + spaces(24) + "  QRST" + spaces(12));
}

TEST(DumpText, OnlySpaceToTildeShowAsThemselves) {
    // Seven bytes leave one 3-space pair. Bytes 0x20 to 0x7E print as themselves and every other
    // byte prints as a dot.
    EXPECT_EQ(dump(std::string_view("\x00\x1F\x20\x7E\x7F\x80\xFF", 7), 0x1000),
              "0x00001000: 00 1F 20 7E 7F 80 FF " + spaces(3) + "- " + spaces(24) + "  .. ~..." +
                  spaces(9) + "\r\n");
}

TEST(DumpText, ClipMarkerFollowsTheLastLineOnlyWhenClipped) {
    const std::string bytes(kDumpLimit, 'A');
    for (bool clipped : {false, true}) {
        const std::string text = dump(bytes, 0x10000000, clipped);
        const std::string_view marker = "... < 64kB";
        // kDumpLimit bytes make 4096 lines of 82 characters: label 12, pairs 48, dash 2, gap 2,
        // characters 16 and CR LF 2.
        const std::size_t lineBytes = text.size() - (clipped ? marker.size() : 0);
        EXPECT_EQ(lineBytes, 4096u * 82);
        // lineBytes - 84 is the CR LF of the line before, followed by the last label, 0x10000000 +
        // 4095 × 16 = 0x1000FFF0.
        EXPECT_EQ(std::string_view(text).substr(lineBytes - 84, 16), "\r\n0x1000FFF0: 41");
        EXPECT_EQ(std::string_view(text).substr(lineBytes), clipped ? marker : "");
    }
}

TEST(DumpText, LabelsAndHeaderWidenTogetherWhenAnAddressNeedsMoreThanEightDigits) {
    // 0xFFFFFFF0 plus 32 bytes reaches 0x100000000, so both labels take nine digits; the top
    // address wraps to zero and both of its labels keep sixteen digits.
    const struct {
        std::uint64_t address;
        std::size_t count;
        std::vector<std::string> labels;
    } cases[] = {
        {0xFFFFFFE0, 32, {"0xFFFFFFE0: ", "0xFFFFFFF0: "}},
        {0xFFFFFFF0, 32, {"0x0FFFFFFF0: ", "0x100000000: "}},
        {0x7FFD12345000, 20, {"0x7FFD12345000: ", "0x7FFD12345010: "}},
        {0xFFFFFFFFFFFFFFF0, 32, {"0xFFFFFFFFFFFFFFF0: ", "0x0000000000000000: "}},
    };
    const std::string bytes(32, 'x');
    for (const auto& c : cases) {
        const auto lines = linesOf(dump(std::string_view(bytes).substr(0, c.count), c.address));
        const std::string header = dumpHeaderText(dumpLabelDigits(c.address, c.count));
        ASSERT_EQ(lines.size(), c.labels.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].starts_with(c.labels[i])) << lines[i];
            EXPECT_EQ(lines[i].size(), header.size()) << lines[i];
        }
        // The header's columns stand over the first byte, the ninth and the characters.
        const std::size_t firstByte = c.labels[0].size();
        EXPECT_EQ(header.find("+0"), firstByte) << header;
        // Eight pairs of three plus the dash and its space put +8 at 26; eight more pairs plus the
        // gap put the characters at 52.
        EXPECT_EQ(header.find("+8"), firstByte + 26) << header;
        EXPECT_EQ(header.find("0123456789ABCDEF"), firstByte + 52) << header;
        EXPECT_EQ(lines[0].substr(firstByte + 52, 16), "xxxxxxxxxxxxxxxx");
    }
    EXPECT_EQ(dumpHeaderText(8),
              "Dump        +0 +1 +2 +3 +4 +5 +6 +7   +8 +9 +A +B +C +D +E +F   0123456789ABCDEF");
}

TEST(DumpText, CellsAreThirteenPixelsHighInAJapaneseLocaleElseFifteen) {
    // Only the language part counts: ja matches with or without territory, codeset or modifier,
    // while jam does not.
    const std::pair<std::string_view, int> cases[] = {
        {"ja_JP.UTF-8", 13},  {"ja", 13}, {"ja.eucJP", 13},    {"ja@euro", 13},
        {"jam_JM.UTF-8", 15}, {"C", 15},  {"en_US.UTF-8", 15}, {"", 15},
    };
    for (const auto& [locale, pixels] : cases) {
        EXPECT_EQ(dumpCellHeight(locale), pixels) << locale;
    }
}

}  // namespace
}  // namespace tarnel
