// The map save file's text: "Process", a tab and the process name, an empty line, then one line
// per map row in the order given, its seven cells joined by tabs. Every line ends in "\r\n".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "inspector/core/MapCells.h"

namespace tarnel {

// A tab or line break inside the name or a cell (Linux file names may hold them) is written as
// a space, so that every row stays one line of exactly seven cells.
std::string mapFileText(std::string_view processName, std::span<const MapRow> rows);

}  // namespace tarnel
