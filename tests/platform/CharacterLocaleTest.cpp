/*
 * Checks that the character locale name is taken from LC_ALL, then LC_CTYPE, then LANG, with an
 * empty string counting as unset, and is "C" when none of them is set.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/CharacterLocale.h"

namespace tarnel {
namespace {

using linux_platform::characterLocaleName;

TEST(CharacterLocale, IsTheFirstOfLcAllLcCtypeAndLangThatIsSet) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "C"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},
        {nullptr, "ja_JP.UTF-8", "en_US.ISO-8859-1", "ja_JP.UTF-8"},
        {"POSIX", "ja_JP.UTF-8", "ja_JP.UTF-8", "POSIX"},
        {"", "", "en_GB.UTF-8", "en_GB.UTF-8"},
        {"", "", "", "C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterLocaleName(c.lcAll, c.lcCtype, c.lang), c.name);
    }
}

}  // namespace
}  // namespace tarnel
