/*
 * Checks that shownText turns any bytes into printable text. Tab, CR and LF become \t, \r and \n.
 * Other control bytes, DEL, and bytes that do not form well-formed UTF-8 become a backslash and
 * three octal digits. A backslash is doubled. Valid multibyte characters pass through unchanged,
 * except the C1 control shown here, which is escaped byte by byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ShownText.h"

namespace tarnel {
namespace {

TEST(ShownText, ControlCharactersAndInvalidBytesBecomeVisibleEscapes) {
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"bash", "bash"},
        {"a\tb", "a\\tb"},
        {"line\r\nnext\n", "line\\r\\nnext\\n"},
        {"bell\a\x1b[31m", "bell\\007\\033[31m"},
        {"del\x7f", "del\\177"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa7", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa7"},
        {"bad\xff", "bad\\377"},
        {"cut\xc3", "cut\\303"},
        {"\xc3\x28", "\\303("},
        {"overlong\xc0\xaf", "overlong\\300\\257"},
        {"surrogate\xed\xa0\x80", "surrogate\\355\\240\\200"},
        {"beyond\xf4\x90\x80\x80", "beyond\\364\\220\\200\\200"},
        {"c1\xc2\x85", "c1\\302\\205"},
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        {std::string("nul\0x", 5), "nul\\000x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownText(c.bytes), c.shown) << c.shown;
    }
}

TEST(ShownText, NoByteValueSurvivesAsAControlCharacter) {
    for (int b = 0; b < 256; ++b) {
        // Each byte is followed by a lone 0xC2 lead byte, which cannot complete a character. So
        // even a byte that would start a valid sequence must end up escaped or printable.
        const std::string shown = shownText(std::string(1, static_cast<char>(b)) + "\xc2");
        for (const char c : shown) {
            const auto u = static_cast<unsigned char>(c);
            EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "byte " << b;
        }
    }
}

}  // namespace
}  // namespace tarnel
