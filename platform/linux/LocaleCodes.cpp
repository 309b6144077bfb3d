/*
 * Maps a Linux locale name to a code page and a locale identifier: the governing name is chosen
 * from the environment's three variables, then its codeset decides the code page and its language
 * prefix the identifier.
 */
#include "platform/linux/LocaleCodes.h"

#include "platform/NameCase.h"

namespace tarnel::linux_platform {

std::string_view characterLocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* name : {lcAll, lcCtype, lang}) {
        if (name != nullptr && *name != '\0') {
            return name;
        }
    }
    return "C";
}

std::uint32_t codePageOfLocale(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    const std::size_t dot = name.find('.');
    // A name without a codeset, such as "C" or "ja_JP", gives 1252.
    if (dot == std::string_view::npos) {
        return 1252;
    }
    std::string_view codeset = name.substr(dot + 1);
    // Only the text between '.' and '@' counts, compared without case: "en_US.UTF-8@euro" yields
    // "UTF-8" and so 65001, and "de_DE.ISO-8859-1" gives 1252.
    codeset = codeset.substr(0, codeset.find('@'));
    return equalsIgnoringCase(codeset, "UTF-8") || equalsIgnoringCase(codeset, "utf8") ? 65001
                                                                                       : 1252;
}

std::uint32_t localeIdOfLocale(std::string_view name) {
    // The language must be exactly "ja": "ja" and "ja_JP.UTF-8" match, but "jav" does not, since
    // it has no separator at index 2.
    const bool japanese =
        name.substr(0, 2) == "ja" && (name.size() == 2 || name.find_first_of("_.@") == 2);
    return japanese ? 0x411 : 0x409;
}

}  // namespace tarnel::linux_platform
