// What a plot shows, chosen from the command line against the log: the columns named by --show
// and the times of --from and --to. Pure but for the local time zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/watchlog/LogColumns.h"
#include "record/CommandLine.h"

namespace tarnel::record {

// For each name, the first column whose title is it, else whose quantity is it, else whose
// title begins with it and a space or a "["; case is ignored. Without names: CPU[%] and Memory
// Usage where the log has them. The reason when a name matches no column.
std::variant<std::vector<std::size_t>, std::string> shownColumns(
    const std::vector<LogColumn>& columns, const std::vector<std::string>& names);

// The time on the log's axis (milliseconds) that bound names, given the log's first and last.
std::int64_t resolveTime(const PlotTime& bound, std::int64_t firstMs, std::int64_t lastMs);

}  // namespace tarnel::record
