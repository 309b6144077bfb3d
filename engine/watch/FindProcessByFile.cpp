#include "engine/watch/FindProcessByFile.h"

#include <algorithm>
#include <array>

#include "engine/process/ProcessQueries.h"

namespace tarnel {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace

std::int32_t findProcessByFile(Platform& platform, std::string_view path) {
    std::array<std::uint32_t, 1000> ids{};
    std::uint32_t bytes = 0;
    if (!platform.EnumProcesses(ids.data(), sizeof ids, &bytes)) {
        return -1;
    }
    const std::size_t count = std::min<std::size_t>(bytes / sizeof(std::uint32_t), ids.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::array<char, 256> modulePath{};
        std::uint32_t length = 0;
        {
            const ProcessHandle process = platform.OpenProcess(kQueryAccess, ids[i]);
            if (!process) {
                continue;
            }
            const auto module = firstModule(platform, process);
            if (!module) {
                continue;
            }
            length = platform.GetModuleFileNameExA(process, *module, modulePath.data(),
                                                   static_cast<std::uint32_t>(modulePath.size()));
        }
        // A path that could not be read matches nothing, not even an empty one.
        if (length > 0 && equalsIgnoringAsciiCase({modulePath.data(), length}, path)) {
            return static_cast<std::int32_t>(ids[i]);
        }
    }
    return -1;
}

}  // namespace tarnel
