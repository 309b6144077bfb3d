/*
 * Walks the three names in order of precedence and returns a view into the first non-empty one, so
 * the result lives only as long as the caller's strings.
 */
#include "platform/linux/CharacterLocale.h"

namespace tarnel::linux_platform {

std::string_view characterLocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* name : {lcAll, lcCtype, lang}) {
        if (name != nullptr && *name != '\0') {
            return name;
        }
    }
    return "C";
}

}  // namespace tarnel::linux_platform
