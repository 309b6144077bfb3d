// The map save file's text: "Process", a tab and the process name, an empty line, then one line
// per map row in the order given, its seven cells joined by tabs. Every line ends in "\r\n".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "inspector/core/MapCells.h"

namespace tarnel {

// A tab or line break inside the name or a cell (Linux file names may hold them) is written as
// a space, so that every row stays one line of exactly seven cells. row(i) gives the cells of the
// i-th of `count` rows: one row at a time, so that a long map is never held as text twice.
std::string mapFileText(std::string_view processName, std::size_t count,
                        const std::function<MapRow(std::size_t)>& row);

}  // namespace tarnel
