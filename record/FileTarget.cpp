/*
 * Reads the interpreter named by a "#!" line at a file's start.
 */
#include "record/FileTarget.h"

#include <algorithm>

namespace tarnel::record {

std::optional<std::string_view> scriptInterpreter(std::string_view head) {
    if (!head.starts_with("#!")) {
        return std::nullopt;
    }
    // With no newline, npos - 2 makes substr keep the rest; "#! /bin/sh -e" yields "/bin/sh".
    std::string_view line = head.substr(2, head.find('\n') - 2);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    const std::string_view interpreter = line.substr(0, line.find_first_of(" \t"));
    return interpreter.empty() ? std::nullopt : std::optional(interpreter);
}

}  // namespace tarnel::record
