// The user's locale, as the C library chooses the one that governs character types.
#pragma once

#include <string_view>

namespace tarnel::linux_platform {

// LC_ALL, else LC_CTYPE, else LANG, the first that is set and not empty; "C" when none is.
std::string_view characterLocaleName(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace tarnel::linux_platform
