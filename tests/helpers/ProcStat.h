// Every process that /proc lists (threads are not listed), each with the fields of its stat that
// follow the command name: the state first, then the parent's identifier.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarnel::test {

// f(pid, fields) for each process whose stat can be read; fields is a stream at the state.
template <typename F>
void forEachProcessStat(F&& f) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The name may hold spaces and parentheses itself.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 1));
        f(static_cast<pid_t>(std::stol(name)), fields);
    }
}

}  // namespace tarnel::test
