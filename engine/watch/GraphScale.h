// The graph's scale: the quantity it shows, the ceiling group each one shares, the tops of the
// scale per group and the text of the scale label. Pure.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engine/watch/WatchTexts.h"

namespace tarnel {

// The box's index; a value outside Cpu..PerfPagesOut stands for "no selection".
enum class GraphQuantity : int {
    Cpu = 0,
    Memory,
    PageFile,
    IoRead,
    IoWrite,
    IoOther,
    PerfCpu,
    PerfDiskRead,
    PerfDiskWrite,
    PerfDiskActive,
    PerfPhysMem,
    PerfPageFile,
    PerfPagesIn,
    PerfPagesOut,
};

// Processor is the fixed top of 100 of the percentages; every other group grows.
enum class CeilingGroup : int {
    Processor = 0,
    Memory,
    ProcessPageFile,
    InputOutput,
    Disk,
    PhysicalMemory,
    MachinePageFile,
    Pages,
};

inline constexpr int kCeilingGroupCount = 8;

// None for a quantity outside the box.
std::optional<CeilingGroup> ceilingGroupOf(GraphQuantity q);

// The top of the graph's scale per group of quantities.
struct ScaleCeilings {
    // By CeilingGroup, as after a reset.
    std::array<double, kCeilingGroupCount> values{100, 1000, 1000, 1000, 1000, 1000, 1000, 100};

    double operator[](CeilingGroup g) const { return values[static_cast<std::size_t>(g)]; }

    // A candidate greater than the group's ceiling becomes it; a ceiling never shrinks during a
    // watch. True when it grew.
    bool raise(CeilingGroup g, double candidate) {
        double& ceiling = values[static_cast<std::size_t>(g)];
        if (!(candidate > ceiling)) {
            return false;
        }
        ceiling = candidate;
        return true;
    }
};

// The smallest of ..., 25, 50, 100, 250, 500, 1000, ... greater than x, a power of ten being its
// own result: 24 gives 25, 100 gives 100, 101 gives 250. 0 gives 0 and a negative x NaN, neither
// of which ever raises a ceiling.
double niceCeiling(double x);

// Who writes the label. They differ only for the pages quantities: each append writes "%d / div",
// a new choice of quantity groups the thousands like the byte counts.
enum class ScaleTextWriter { Append, Selection };

// The label for quantity q at the given top of scale; empty for a quantity outside the box.
ShortText scaleText(GraphQuantity q, double ceiling, ScaleTextWriter writer);

}  // namespace tarnel
