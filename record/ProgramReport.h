// What the headless commands say on their standard error.
#pragma once

#include <cstdio>
#include <string>

#include "platform/ShownText.h"

namespace tarnel::record {

// One line, after the program's name.
inline void report(const std::string& text) {
    std::fprintf(stderr, "tarnel: %s\n", text.c_str());
}

// A path in double quotes, its bytes shown as the log shows them.
inline std::string quoted(const std::string& path) {
    // Built by appending: GCC 12 at -O3 warns falsely of overlapping copies in "\"" + text.
    std::string text = "\"";
    text += shownText(path);
    text += '"';
    return text;
}

}  // namespace tarnel::record
