/*
 * Parses the text of a process's maps file into Mapping records. Each line is checked in full,
 * classified by what backs it, clipped to the user-space top and handed to a visitor, and
 * parseMaps collects the records into a reused vector. markImages then relabels file-backed
 * mappings whose file starts with the ELF magic, probing each file once through its offset-zero
 * mapping.
 */
#include "platform/linux/MapsText.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/linux/TextScan.h"

namespace tarnel::linux_platform {

namespace {

std::optional<std::uint64_t> takeHex(std::string_view& text) {
    std::uint64_t value = 0;
    // Base 16 without a "0x" prefix; text that starts with no hex digit, or a value too large for
    // 64 bits, gives nullopt and leaves text untouched.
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

// What lies behind a mapping without a file, by its name and sharing.
Backing anonymousBacking(std::string_view path, bool shared) {
    // The named kernel regions are tested before sharing, so they win whatever their 's' or 'p'
    // flag.
    if (path == "[vdso]") {
        return Backing::Vdso;
    }
    if (path == "[heap]") {
        return Backing::Heap;
    }
    if (path == "[stack]") {
        return Backing::Stack;
    }
    if (shared) {
        return Backing::SharedAnonymous;
    }
    // Names of the form "[anon:...]" label private anonymous memory; any other bracketed name,
    // such as "[vvar]", is Special.
    return path.empty() || path.starts_with("[anon:") ? Backing::PrivateAnonymous
                                                      : Backing::Special;
}

// "start-end perms offset major:minor inode [path]"; the path runs to the line end. Written into
// m only when the whole line is sound.
bool parseLine(std::string_view line, Mapping& m) {
    const auto start = takeHex(line);
    if (!start || !takeChar(line, '-')) {
        return false;
    }
    const auto end = takeHex(line);
    // An empty or reversed range rejects the whole line.
    if (!end || *end <= *start || !takeChar(line, ' ')) {
        return false;
    }
    const auto read = takeFlag(line, 'r', '-');
    const auto write = takeFlag(line, 'w', '-');
    const auto execute = takeFlag(line, 'x', '-');
    // 's' marks a shared mapping and 'p' a private one; any other letter fails the line.
    const auto shared = takeFlag(line, 's', 'p');
    if (!read || !write || !execute || !shared || !takeChar(line, ' ')) {
        return false;
    }
    const auto offset = takeHex(line);
    if (!offset || !takeChar(line, ' ')) {
        return false;
    }
    const auto major = takeHex(line);
    // Device numbers are bounded to 32 bits so the narrowing casts below keep their value.
    if (!major || *major > std::numeric_limits<std::uint32_t>::max() || !takeChar(line, ':')) {
        return false;
    }
    const auto minor = takeHex(line);
    if (!minor || *minor > std::numeric_limits<std::uint32_t>::max() || !takeChar(line, ' ')) {
        return false;
    }
    const auto inode = takeNumber(line);
    // The inode must end at a blank or at the line's end, so "123x" fails.
    if (!inode || (!line.empty() && line.front() != ' ' && line.front() != '\t')) {
        return false;
    }
    // The path starts after the padding and runs to the line end, inner spaces and " (deleted)"
    // included.
    skipBlanks(line);
    m.start = *start;
    m.end = *end;
    m.read = *read;
    m.write = *write;
    m.execute = *execute;
    m.shared = *shared;
    m.offset = *offset;
    m.deviceMajor = static_cast<std::uint32_t>(*major);
    m.deviceMinor = static_cast<std::uint32_t>(*minor);
    m.inode = *inode;
    m.path.assign(line);
    // Shared anonymous memory lives in the kernel's shared-memory file system, under this name.
    const bool sharedZero = *shared && line == "/dev/zero (deleted)";
    // Example: inode 0 with "[heap]" gives Heap, and inode 0 with no path and private gives
    // PrivateAnonymous. A shared "/dev/zero (deleted)" with a nonzero inode goes to
    // anonymousBacking and gives SharedAnonymous.
    m.backing = *inode != 0 && !sharedZero ? Backing::File : anonymousBacking(line, *shared);
    return true;
}

}  // namespace

bool visitMaps(std::string_view text, const std::function<bool(const Mapping&)>& visit) {
    // One Mapping is reused for every line, so the visitor must copy what it keeps; parseLine
    // writes it only for a sound line.
    Mapping m;
    std::uint64_t previousEnd = 0;
    while (const auto line = takeLine(text)) {
        // A bad or out-of-order line fails the whole text, even after earlier mappings were
        // already visited.
        if (!parseLine(*line, m) || m.start < previousEnd) {
            return false;
        }
        // Mappings wholly at or above the top are skipped without moving previousEnd; one that
        // straddles it is clipped.
        if (m.start >= kUserSpaceTop) {
            continue;
        }
        m.end = std::min(m.end, kUserSpaceTop);
        previousEnd = m.end;
        // A visitor may stop the walk early, and the text still counts as sound.
        if (!visit(m)) {
            break;
        }
    }
    return true;
}

bool parseMaps(std::string_view text, std::vector<Mapping>& out) {
    std::size_t count = 0;
    const bool sound = visitMaps(text, [&out, &count](const Mapping& m) {
        // Existing elements are overwritten rather than rebuilt, so their path strings keep their
        // storage across calls.
        if (count == out.size()) {
            out.push_back(m);
        } else {
            out[count] = m;
        }
        ++count;
        return true;
    });
    // A text that is not sound leaves out empty rather than holding part of the mappings.
    out.resize(sound ? count : 0);
    return sound;
}

void markImages(std::vector<Mapping>& mappings, const ElfProbe& startsWithElfMagic) {
    std::unordered_map<FileId, bool, FileIdHash> elf;
    for (const Mapping& m : mappings) {
        // Each file is probed once, through its mapping at offset 0, where the file's first bytes
        // lie at m.start; a file with no such mapping is never probed.
        if (m.fileBacked() && m.offset == 0 && elf.find(fileIdOf(m)) == elf.end()) {
            elf.emplace(fileIdOf(m), startsWithElfMagic(m.start));
        }
    }
    for (Mapping& m : mappings) {
        if (m.fileBacked()) {
            const auto found = elf.find(fileIdOf(m));
            // Every mapping of a probed file, at any offset, takes the same label; a file never
            // probed stays File.
            m.backing = found != elf.end() && found->second ? Backing::ElfFile : Backing::File;
        }
    }
}

}  // namespace tarnel::linux_platform
