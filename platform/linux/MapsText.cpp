#include "platform/linux/MapsText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "platform/TextCopy.h"
#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {

namespace {

struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

struct FileKeyHash {
    std::size_t operator()(const FileKey& key) const {
        return std::hash<std::uint64_t>()(key.inode * 0x9E3779B97F4A7C15ULL ^ key.device);
    }
};

FileKey keyOf(const Mapping& m) {
    return {m.device, m.inode};
}

std::optional<std::uint64_t> takeHex(std::string_view& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// One permission letter: the letter when set, '-' when not; anything else is not maps text.
std::optional<bool> takeFlag(std::string_view& text, char set, char clear) {
    if (takeChar(text, set)) {
        return true;
    }
    if (takeChar(text, clear)) {
        return false;
    }
    return std::nullopt;
}

// "start-end perms offset major:minor inode [path]"; the path runs to the line end.
std::optional<Mapping> parseLine(std::string_view line) {
    Mapping m;
    const auto start = takeHex(line);
    if (!start || !takeChar(line, '-')) {
        return std::nullopt;
    }
    const auto end = takeHex(line);
    if (!end || *end <= *start || !takeChar(line, ' ')) {
        return std::nullopt;
    }
    const auto read = takeFlag(line, 'r', '-');
    const auto write = takeFlag(line, 'w', '-');
    const auto execute = takeFlag(line, 'x', '-');
    const auto shared = takeFlag(line, 's', 'p');
    if (!read || !write || !execute || !shared || !takeChar(line, ' ')) {
        return std::nullopt;
    }
    const auto offset = takeHex(line);
    if (!offset || !takeChar(line, ' ')) {
        return std::nullopt;
    }
    const auto major = takeHex(line);
    if (!major || !takeChar(line, ':')) {
        return std::nullopt;
    }
    const auto minor = takeHex(line);
    if (!minor || !takeChar(line, ' ')) {
        return std::nullopt;
    }
    const auto inode = takeNumber(line);
    if (!inode || (!line.empty() && line.front() != ' ' && line.front() != '\t')) {
        return std::nullopt;
    }
    skipBlanks(line);
    m.start = *start;
    m.end = *end;
    m.offset = *offset;
    m.device = *major << 32 | *minor;
    m.inode = *inode;
    m.path = line;
    m.read = *read;
    m.write = *write;
    m.execute = *execute;
    m.shared = *shared;
    return m;
}

Region regionOf(const Mapping& m) {
    Region r{m.start, m.end, MEM_COMMIT, 0, MEM_PRIVATE};
    if (m.image) {
        r.type = MEM_IMAGE;
    } else if (m.fileBacked() || m.shared) {
        r.type = MEM_MAPPED;
    }
    if (!m.read && !m.write && !m.execute) {
        r.state = MEM_RESERVE;
        return r;
    }
    // A write to a private file mapping copies the page and leaves the file alone: write-copy.
    const bool copyOnWrite = m.fileBacked() && !m.shared;
    if (m.execute) {
        r.protect = m.write ? (copyOnWrite ? PAGE_EXECUTE_WRITECOPY : PAGE_EXECUTE_READWRITE)
                            : (m.read ? PAGE_EXECUTE_READ : PAGE_EXECUTE);
    } else {
        r.protect = m.write ? (copyOnWrite ? PAGE_WRITECOPY : PAGE_READWRITE) : PAGE_READONLY;
    }
    return r;
}

}  // namespace

bool parseMaps(std::string_view text, std::vector<Mapping>& out) {
    out.clear();
    std::uint64_t previousEnd = 0;
    while (const auto line = takeLine(text)) {
        auto m = parseLine(*line);
        if (!m || m->start < previousEnd) {
            return false;
        }
        if (m->start >= kUserSpaceTop) {
            continue;
        }
        m->end = std::min(m->end, kUserSpaceTop);
        previousEnd = m->end;
        out.push_back(*m);
    }
    return true;
}

void markImages(std::vector<Mapping>& mappings, const ElfProbe& startsWithElfMagic) {
    std::unordered_map<FileKey, bool, FileKeyHash> elf;
    for (const Mapping& m : mappings) {
        if (m.fileBacked() && m.offset == 0 && elf.find(keyOf(m)) == elf.end()) {
            elf.emplace(keyOf(m), startsWithElfMagic(m.start));
        }
    }
    for (Mapping& m : mappings) {
        if (m.fileBacked()) {
            const auto found = elf.find(keyOf(m));
            m.image = found != elf.end() && found->second;
        } else {
            m.image = m.path == "[vdso]";
        }
    }
}

void tileRegions(const std::vector<Mapping>& mappings, std::vector<Region>& out) {
    out.clear();
    std::uint64_t at = 0;
    for (const Mapping& m : mappings) {
        if (m.start > at) {
            out.push_back({at, m.start, MEM_FREE, 0, 0});
        }
        out.push_back(regionOf(m));
        at = m.end;
    }
    if (at < kUserSpaceTop) {
        out.push_back({at, kUserSpaceTop, MEM_FREE, 0, 0});
    }
}

std::vector<MODULEENTRY32> listModules(const std::vector<Mapping>& mappings,
                                       std::string_view exePath, std::uint32_t pid) {
    std::vector<MODULEENTRY32> modules;
    std::unordered_map<FileKey, std::size_t, FileKeyHash> index;
    std::optional<std::size_t> exe;
    for (const Mapping& m : mappings) {
        if (!m.image || !m.fileBacked()) {
            continue;
        }
        const auto [at, added] = index.try_emplace(keyOf(m), modules.size());
        if (added) {
            MODULEENTRY32& module = modules.emplace_back();
            module.th32ProcessID = pid;
            module.modBaseAddr = m.start;
            copyTruncated(baseNameOf(m.path), module.szModule, sizeof module.szModule);
            copyTruncated(m.path, module.szExePath, sizeof module.szExePath);
            if (m.path == exePath) {
                exe = at->second;
            }
        }
        // Mappings come in ascending order, so the first is the base and the last the end.
        MODULEENTRY32& module = modules[at->second];
        module.modBaseSize = m.end - module.modBaseAddr;
    }
    if (exe) {
        const auto first = modules.begin() + static_cast<std::ptrdiff_t>(*exe);
        std::rotate(modules.begin(), first, first + 1);
    }
    return modules;
}

}  // namespace tarnel::linux_platform
