/*
 * Scanners over kernel text held in string views. takeLine splits off one line at a time, and
 * skipBlanks and takeNumber consume from the front of a view passed by reference, so a caller can
 * chain them over one view. valueOfKey finds the first line that starts with a key followed by ':'
 * or a blank and returns what follows the separator; keyedNumber reads a number from that, and
 * keyedText trims its trailing blanks. Every result is a view into the caller's text and copies
 * nothing, so the text must outlive it.
 */
#include "platform/linux/TextScan.h"

#include <charconv>

namespace tarnel::linux_platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The rest of the first line that starts with key followed by ':' or a blank, the separator and
// the blanks around it skipped.
std::optional<std::string_view> valueOfKey(std::string_view text, std::string_view key) {
    while (auto line = takeLine(text)) {
        // A line no longer than the key is skipped, which also leaves rest non-empty for front()
        // below. With key "VmRSS", "VmRSSx: 5" fails the separator check, while "VmRSS:\t 1024 kB"
        // gives "1024 kB".
        if (line->size() <= key.size() || line->substr(0, key.size()) != key) {
            continue;
        }
        std::string_view rest = line->substr(key.size());
        if (rest.front() != ':' && !isBlank(rest.front())) {
            continue;
        }
        // Blanks before a ':' are skipped as well, so "key : v" and "key v" both give "v".
        skipBlanks(rest);
        if (!rest.empty() && rest.front() == ':') {
            rest.remove_prefix(1);
            skipBlanks(rest);
        }
        return rest;
    }
    return std::nullopt;
}

}  // namespace

void skipBlanks(std::string_view& text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
}

std::optional<std::uint64_t> takeNumber(std::string_view& text) {
    skipBlanks(text);
    std::uint64_t value = 0;
    // For an unsigned type from_chars accepts neither '+' nor '-', and on overflow it reports out
    // of range; in both cases text is left unconsumed.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

std::optional<std::string_view> takeLine(std::string_view& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Without a '\n' the whole rest is the line. The '\n' is consumed but a '\r' is not, and "a\n"
    // yields only "a", with no empty line after it.
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

std::optional<std::uint64_t> keyedNumber(std::string_view text, std::string_view key) {
    auto value = valueOfKey(text, key);
    return value ? takeNumber(*value) : std::nullopt;
}

std::optional<std::string_view> keyedText(std::string_view text, std::string_view key) {
    auto value = valueOfKey(text, key);
    // Leading blanks were already skipped by valueOfKey, so only the end needs trimming.
    while (value && !value->empty() && isBlank(value->back())) {
        value->remove_suffix(1);
    }
    return value;
}

}  // namespace tarnel::linux_platform
