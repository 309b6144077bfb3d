/*
 * Reads and writes the "Window" section of INI-style text. Both directions split the text into
 * lines, find the first section headed Window in any case as a span of line indices, and look keys
 * up only inside that span. Parsing keeps a default for any key that is absent, malformed or out
 * of range. Formatting replaces keys in place, adds the missing ones, and ends every line with
 * CRLF.
 */
#include "app/settings/Settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <vector>

namespace tarnel {
namespace {

constexpr std::string_view kSection = "Window";

// Section and key names are matched without regard to ASCII case, as the settings file's own
// format has it.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Giving both ranges makes the lengths count, so "ab" and "abc" are unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// Only spaces and tabs are stripped; an all-blank view becomes empty.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A CR before each LF is dropped, and a final newline adds no empty line: "a\r\nb\n" gives {"a",
// "b"}.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The section's name when the line is a section header.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    // Without a closing bracket the rest of the line is the name. For "[Window]", close is 7 and
    // substr(1, 6) gives "Window".
    return trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
}

bool isKeyLine(std::string_view line, std::string_view key) {
    const auto equals = line.find('=');
    return equals != std::string_view::npos &&
           equalsIgnoringCase(trim(line.substr(0, equals)), key);
}

// Lines [begin, end) of the first "Window" section, begin being its header; nullopt without one.
struct SectionSpan {
    std::size_t begin;
    std::size_t end;
};

// Only the first matching header counts; the span ends at the next line sectionName accepts,
// whatever its name.
std::optional<SectionSpan> findSection(const std::vector<std::string_view>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && equalsIgnoringCase(*name, kSection)) {
            std::size_t end = i + 1;
            while (end < lines.size() && !sectionName(lines[end])) {
                ++end;
            }
            return SectionSpan{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<std::string_view>& lines, SectionSpan section,
                                   std::string_view key) {
    // The first match wins, so later duplicates are neither read nor replaced.
    for (std::size_t i = section.begin + 1; i < section.end; ++i) {
        if (isKeyLine(lines[i], key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::int32_t readInt(const std::vector<std::string_view>& lines, std::optional<SectionSpan> section,
                     std::string_view key, std::int32_t fallback, std::int32_t low,
                     std::int32_t high) {
    if (!section) {
        return fallback;
    }
    const auto line = findKey(lines, *section, key);
    if (!line) {
        return fallback;
    }
    // The value is everything after the first '=': "POSX = 12 " gives "12".
    const std::string_view value = trim(lines[*line].substr(lines[*line].find('=') + 1));
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // end must reach the value's end, so "12px" falls back rather than reading 12.
    if (error != std::errc{} || end != value.data() + value.size() || parsed < low ||
        parsed > high) {
        return fallback;
    }
    return static_cast<std::int32_t>(parsed);
}

}  // namespace

std::string settingsPath(const char* xdgConfigHome, const char* home) {
    std::string base;
    // Only absolute paths are used; an empty or relative XDG_CONFIG_HOME falls through to home.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        base = xdgConfigHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    // Trailing slashes go, so "/cfg/" gives "/cfg" before the fixed suffix.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/Orvane/Tarnel/Tarnel.ini";
}

Settings parseSettings(std::string_view text) {
    const auto lines = splitLines(text);
    const auto section = findSection(lines);
    const Settings defaults;
    Settings settings;
    // sizeX and sizeY are never read and keep their defaults.
    settings.posX = readInt(lines, section, "POSX", defaults.posX, 0, kMaxWindowPosition);
    settings.posY = readInt(lines, section, "POSY", defaults.posY, 0, kMaxWindowPosition);
    settings.trayIcon = readInt(lines, section, "TRAYICON", defaults.trayIcon, 0, 1);
    settings.tree = readInt(lines, section, "TREE", defaults.tree, 0, 1);
    return settings;
}

std::string formatSettings(std::string_view text, const Settings& settings) {
    // Negative positions are written as 0 and any nonzero flag as 1; sizes go out as given.
    const std::array<std::pair<std::string_view, std::int32_t>, 6> keys{{
        {"POSX", std::max(settings.posX, 0)},
        {"POSY", std::max(settings.posY, 0)},
        {"SIZEX", settings.sizeX},
        {"SIZEY", settings.sizeY},
        {"TRAYICON", settings.trayIcon != 0 ? 1 : 0},
        {"TREE", settings.tree != 0 ? 1 : 0},
    }};
    const auto source = splitLines(text);
    const auto section = findSection(source);
    // Replacements overwrite entries in place, so indices found on source stay valid until the one
    // insertion below.
    std::vector<std::string> lines(source.begin(), source.end());
    std::vector<std::string> added;
    for (const auto& [key, value] : keys) {
        std::string line = std::string(key) + "=" + std::to_string(value);
        const auto at = section ? findKey(source, *section, key) : std::nullopt;
        if (at) {
            lines[*at] = std::move(line);
        } else {
            added.push_back(std::move(line));
        }
    }
    std::size_t insertAt = lines.size();
    if (section) {
        // After the section's last non-blank line.
        insertAt = section->end;
        // Header at 3, key at 4, blanks at 5 and 6, next header at 7: insertAt goes 7, 6, 5, so
        // the keys land before the blank lines.
        while (insertAt > section->begin + 1 && trim(source[insertAt - 1]).empty()) {
            --insertAt;
        }
    } else {
        // A blank line sets the new section apart unless the text is empty or already ends blank.
        if (!lines.empty() && !trim(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.emplace_back("[Window]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

}  // namespace tarnel
