/*
 * Builds the map save file in one string. It calls `row` once per index, from 0 up to `count` - 1,
 * and appends each row's cells directly, so only one row's cells exist apart from the text.
 */
#include "inspector/core/MapFile.h"

namespace tarnel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Works byte by byte, so every other byte of the cell is copied unchanged.
void appendCell(std::string& text, std::string_view cell) {
    for (char c : cell) {
        text.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
}

}  // namespace

std::string mapFileText(std::string_view processName, std::size_t count,
                        const std::function<MapRow(std::size_t)>& row) {
    std::string text = "Process\t";
    appendCell(text, processName);
    text += kLineEnd;
    text += kLineEnd;
    for (std::size_t i = 0; i < count; ++i) {
        const MapRow cells = row(i);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            appendCell(text, cells[column]);
            // The seventh cell is followed by "\r\n" rather than a tab, which ends the row's line.
            text += column + 1 < cells.size() ? std::string_view("\t") : kLineEnd;
        }
    }
    return text;
}

}  // namespace tarnel
