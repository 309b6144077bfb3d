// The code page and locale identifier that stand for the user's Linux locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnel::linux_platform {

// The locale name that governs character types, chosen as the C library chooses it: LC_ALL, else
// LC_CTYPE, else LANG, the first that is set and not empty; "C" when none is.
std::string_view characterLocaleName(const char* lcAll, const char* lcCtype, const char* lang);

// 65001 for a UTF-8 locale, else 1252.
std::uint32_t codePageOfLocale(std::string_view name);

// 0x411 for a Japanese locale, else 0x409.
std::uint32_t localeIdOfLocale(std::string_view name);

}  // namespace tarnel::linux_platform
