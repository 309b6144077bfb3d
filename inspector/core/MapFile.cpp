#include "inspector/core/MapFile.h"

namespace tarnel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendCell(std::string& text, std::string_view cell) {
    for (char c : cell) {
        text.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
}

}  // namespace

std::string mapFileText(std::string_view processName, std::span<const MapRow> rows) {
    std::string text = "Process\t";
    appendCell(text, processName);
    text += kLineEnd;
    text += kLineEnd;
    for (const MapRow& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            appendCell(text, row[column]);
            text += column + 1 < row.size() ? std::string_view("\t") : kLineEnd;
        }
    }
    return text;
}

}  // namespace tarnel
